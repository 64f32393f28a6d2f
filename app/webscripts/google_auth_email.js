// Reads the signed-in Google account's e-mail address from the page: the
// first valid address, lower-cased, or null. Body text is the last source,
// because the cover hides it on the pages the sign-in screen checks.
(function () {
  try {
    var anyAddress = /[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}/;
    var everyAddress = /[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}/g;
    var wholeAddress = /^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$/;
    var fileName = /\.(png|jpg|jpeg|webp|svg|gif|ico|js|css|woff|woff2|ttf|otf|map)$/;
    var blocked = ['noreply', 'no-reply', 'support@', 'help@', '@example.'];

    function valid(value) {
      if (typeof value !== 'string') return false;
      var e = value.trim().toLowerCase();
      if (!wholeAddress.test(e) || fileName.test(e)) return false;
      for (var i = 0; i < blocked.length; i++) {
        if (e.indexOf(blocked[i]) !== -1) return false;
      }
      return true;
    }
    function firstIn(text) {
      if (typeof text !== 'string') return null;
      var m = text.match(anyAddress);
      return m && valid(m[0]) ? m[0].toLowerCase() : null;
    }

    var selectors = [
      'a[aria-label*="@"], button[aria-label*="@"], div[aria-label*="@"]',
      'img[alt*="@"]',
      '[aria-label*="Google Account"]',
      '[aria-label*="Akun Google"]',
      '[data-identifier*="@"]'
    ];
    for (var s = 0; s < selectors.length; s++) {
      var nodes = document.querySelectorAll(selectors[s]);
      for (var n = 0; n < nodes.length; n++) {
        var el = nodes[n];
        var text = el.getAttribute('aria-label') || el.getAttribute('alt') || el.getAttribute('title') ||
                   el.getAttribute('data-identifier');
        var found = firstIn(text);
        if (found) return found;
      }
    }

    var wiz = window.WIZ_global_data;
    if (wiz && typeof wiz === 'object') {
      if (typeof wiz.oPEP7c === 'string' && valid(wiz.oPEP7c)) return wiz.oPEP7c.trim().toLowerCase();
      for (var key in wiz) {
        var member = wiz[key];
        if (typeof member === 'string' && member.indexOf('@') !== -1) {
          var inMember = firstIn(member);
          if (inMember) return inMember;
        }
      }
    }

    var bar = document.querySelector('header') || document.querySelector('nav');
    if (bar) {
      var inBar = firstIn(bar.textContent);
      if (inBar) return inBar;
    }

    var tagged = document.querySelector('[data-email], [data-profile-email]');
    if (tagged) {
      var value = tagged.getAttribute('data-email') || tagged.getAttribute('data-profile-email');
      if (valid(value)) return value.trim().toLowerCase();
    }

    var body = document.body ? document.body.innerText || '' : '';
    var all = body.match(everyAddress) || [];
    for (var a = 0; a < all.length; a++) {
      if (valid(all[a])) return all[a].toLowerCase();
    }
    return null;
  } catch (e) {
    return null;
  }
})();
