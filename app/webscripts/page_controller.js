// Controller part of the main page script: turns the provider's notebook page
// into a bare conversation view, reads questions and answers, reports copies
// and answer progress to the application, deletes the chat history through
// the provider's own menu and stands still while the tab is in the background.
// It never removes conversation content.
(function () {
  'use strict';
  /*@ZQ_GUARD@*/

  if (window.zqNotebook && typeof window.zqNotebook === 'object') {
    var existing = window.zqNotebook;
    window.zqOpenLanguageSettings = existing.openLanguageSettings;
    window.zqDeleteChatHistory = existing.deleteChatHistory;
    window.zqClearChat = existing.clearChat;
    try { existing.clean(); } catch (e) { /* the next pass cleans */ }
    return;
  }

  /*@ZQ_TABLE@*/
  var T = ZQ_PROVIDER;

  // ---------------------------------------------------------------- helpers

  function toArray(list) { return Array.prototype.slice.call(list || []); }
  function qsa(root, selector) {
    try { return toArray((root || document).querySelectorAll(selector)); } catch (e) { return []; }
  }
  function qs(root, selector) {
    try { return (root || document).querySelector(selector); } catch (e) { return null; }
  }
  function closest(el, selector) {
    try { return el && el.closest ? el.closest(selector) : null; } catch (e) { return null; }
  }
  function matches(el, selector) {
    try { return !!(el && el.matches && el.matches(selector)); } catch (e) { return false; }
  }
  function inGuard(el) { return !!closest(el, T.guard); }
  function holdsMessage(el) { return matches(el, T.guard) || !!qs(el, T.guard); }
  function holdsMessageNode(node) { return node.nodeType === 1 && holdsMessage(node); }
  function visible(el) {
    if (!el || !el.getClientRects || el.getClientRects().length === 0) return false;
    var cs = window.getComputedStyle(el);
    return cs.visibility !== 'hidden' && cs.display !== 'none';
  }
  // Shown as far as styles go: no display none on the way up, not hidden.
  // Reads styles only, never the layout.
  function shownByStyle(el) {
    if (!el || !el.isConnected) return false;
    if (window.getComputedStyle(el).visibility === 'hidden') return false;
    for (var n = el; n && n.nodeType === 1; n = n.parentElement)
      if (window.getComputedStyle(n).display === 'none') return false;
    return true;
  }
  function textOf(el) {
    if (!el) return '';
    var t = el.innerText;
    if (!t) t = el.textContent || '';
    return String(t).trim();
  }
  function fold(text) { return String(text || '').replace(/\s+/g, ' ').trim().toLowerCase(); }
  function className(el) {
    var c = el && el.getAttribute ? el.getAttribute('class') : '';
    return c || '';
  }
  function label(el) {
    if (!el) return '';
    return [el.getAttribute('aria-label'), el.getAttribute('title'), el.getAttribute('data-action'), el.textContent,
      className(el)].filter(Boolean).join(' ');
  }
  function iconName(el) {
    if (!el) return '';
    var icon = matches(el, T.icon) ? el : qs(el, T.icon);
    if (!icon) return '';
    return fold(icon.getAttribute('data-mat-icon-name') || icon.getAttribute('fonticon') || icon.textContent);
  }
  // A button's label without its icons, else its aria label.
  function cleanLabel(button) {
    var copy = button.cloneNode(true);
    qsa(copy, T.icon).forEach(function (i) { if (i.parentNode) i.parentNode.removeChild(i); });
    var text = fold(copy.textContent);
    return text || fold(button.getAttribute('aria-label'));
  }
  function enabled(el) {
    return !!el && !el.disabled && el.getAttribute('aria-disabled') !== 'true';
  }
  // Hides outside the conversation; the provider's own action bars inside
  // messages are the one exception (force).
  function hideInline(el, force) {
    if (!el || !el.style || (force !== true && inGuard(el))) return;
    if (el.getAttribute('data-zq-hidden') === '1') return;
    el.style.setProperty('display', 'none', 'important');
    el.setAttribute('data-zq-hidden', '1');
  }
  function setClass(el, name, on) {
    if (el && el.classList && el.classList.contains(name) !== on) el.classList.toggle(name, on);
  }
  function press(el) {
    try {
      el.click();
    } catch (e) {
      el.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, view: window }));
    }
    return true;
  }
  function wait(ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); }
  function bridge() {
    var b = window.zqBridge;
    return b && typeof b.callHandler === 'function' ? b : null;
  }
  function callHandler(name, arg) {
    var b = bridge();
    if (!b) return Promise.resolve(undefined);
    try {
      return arguments.length > 1 ? b.callHandler(name, arg) : b.callHandler(name);
    } catch (e) {
      return Promise.reject(e);
    }
  }
  function notify(name, arg) {
    var post = window.__zqBridgeNotify;
    if (typeof post === 'function') {
      try { post(name, arg); } catch (e) { /* the application is gone */ }
      return;
    }
    var b = bridge();
    if (!b) return;
    try { b.callHandler(name, arg).catch(function () {}); } catch (e) { /* the application is gone */ }
  }

  // ------------------------------------------------------------ video links

  var ZW = '[\\s\\u00A0\\u200B-\\u200F\\uFEFF]*';
  function hostPattern(host) {
    return host.split('.').map(function (p) { return p.replace(/[^A-Za-z0-9-]/g, ''); }).join(ZW + '\\.' + ZW);
  }
  var videoHosts = [T.video.short, T.video.main].concat(T.video.prefixes.map(function (p) { return p + '.' + T.video.main; }));
  var PATH_CHARS = "[A-Za-z0-9_~%!$&'*+,;=:@.?#-]+";
  var VIDEO_SOURCE = '(?<![\\w./@-])(?:https?' + ZW + ':' + ZW + '/' + ZW + '/' + ZW + ')?' +
    '(?:(?:(?:' + T.video.prefixes.join('|') + ')' + ZW + '\\.' + ZW + ')?' + hostPattern(T.video.main) +
    '|' + hostPattern(T.video.short) + ')' + '(?:' + ZW + '/' + ZW + PATH_CHARS + ')+';
  var VIDEO_RE = new RegExp(VIDEO_SOURCE, 'gi');
  // Every address the pattern finds names one of the two hosts' first labels.
  var VIDEO_HINT = new RegExp([T.video.main, T.video.short].map(function (h) {
    return h.split('.')[0].replace(/[^A-Za-z0-9-]/g, '');
  }).join('|'), 'i');
  var TRAILING = /[.,;:!?)\]'"»”،؛]+$/;
  var BLANKS = /[\s\u00A0\u200B-\u200F\uFEFF]+/g;

  function repairVideoCandidate(candidate) {
    var raw = String(candidate || '');
    var tail = '';
    var m = raw.match(TRAILING);
    if (m) {
      tail = m[0];
      raw = raw.slice(0, raw.length - tail.length);
    }
    var compact = raw.replace(BLANKS, '');
    if (!/^https?:\/\//i.test(compact)) compact = 'https://' + compact;
    var url;
    try { url = new URL(compact); } catch (e) { return null; }
    var host = url.hostname.toLowerCase();
    if (videoHosts.indexOf(host) < 0) return null;
    if (!url.pathname || url.pathname === '/') return null;
    return { url: url.href, trailing: tail };
  }

  function normalizeVideoText(text) {
    var source = String(text == null ? '' : text);
    if (!VIDEO_HINT.test(source)) return source;
    return source.replace(VIDEO_RE, function (match) {
      var fixed = repairVideoCandidate(match);
      return fixed ? fixed.url + fixed.trailing : match;
    });
  }

  function publish(name, value) {
    try { Object.defineProperty(window, name, { value: value, configurable: true, writable: true }); } catch (e) { window[name] = value; }
  }
  publish('__zqVideoPattern', VIDEO_SOURCE);
  publish('__zqRepairVideoCandidate', repairVideoCandidate);
  publish('__zqNormalizeVideoText', normalizeVideoText);

  // ------------------------------------------------------- reading the chat

  // The answer's text as its stripped copy would read, built by one walk of
  // the answer itself: copying the answer each chunk cost more than reading.
  var ANSWER_BLOCK = 'p, .paragraph, li, h1, h2, h3, h4, blockquote, .zq-ibarah, .zq-ibarah-trans, tr';
  // A part holding none of these reads as its text content, taken at once.
  var ANSWER_SHAPED = T.answerStrip + ', br, td, th, ' + ANSWER_BLOCK;
  function answerText(el) {
    var source = qs(el, T.answerBody) || el;
    var parts = [];
    var shaping = [];
    var shaped = false;
    function walk(parent) {
      for (var n = parent.firstChild; n; n = n.nextSibling) {
        if (n.nodeType === 3) { parts.push(n.data); continue; }
        if (n.nodeType !== 1 || n.matches(T.answerStrip)) continue;
        var tag = n.localName;
        if (tag === 'br') {
          shaped = true;
          shaping.push(parts.length);
          parts.push('\n');
          continue;
        }
        var item = tag === 'li';
        var cell = tag === 'td' || tag === 'th';
        if (item || cell) shaped = true;
        if (item) { shaping.push(parts.length); parts.push('\u2022 '); }
        if (n.firstElementChild && n.querySelector(ANSWER_SHAPED)) walk(n);
        else parts.push(n.textContent);
        if (cell) { shaping.push(parts.length); parts.push('\t'); }
        if (n.matches(ANSWER_BLOCK)) parts.push('\n\n');
      }
    }
    walk(source);
    if (!shaped) for (var i = 0; i < shaping.length; i += 1) parts[shaping[i]] = '';
    var text = parts.join('').replace(/[ \t]+\n/g, '\n').replace(/\n{3,}/g, '\n\n').trim();
    if (!text) text = String(el.innerText || '').trim();
    return normalizeVideoText(text);
  }

  // The answer elements, kept until the transcript's structure changes.
  // The answer elements, kept until turns come or go, and the position of
  // the last one found visible: only answers after it are looked at again,
  // so an answer being written costs no layout here.
  var answersCache = null;
  var latestIndex = -1;
  function latestAnswerElement() {
    if (!answersCache) {
      answersCache = qsa(document, T.answer);
      latestIndex = -1;
    }
    for (var i = answersCache.length - 1; i > latestIndex; i -= 1) {
      if (!answersCache[i].isConnected) {
        answersCache = null;
        return latestAnswerElement();
      }
      if (visible(answersCache[i])) {
        latestIndex = i;
        return answersCache[i];
      }
    }
    if (latestIndex >= 0) {
      if (answersCache[latestIndex].isConnected) return answersCache[latestIndex];
      answersCache = null;
      return latestAnswerElement();
    }
    var others = qsa(document, T.answerFallback).filter(visible);
    return others.length ? others[others.length - 1] : null;
  }

  function latest() {
    var el = latestAnswerElement();
    return el ? answerText(el) : '';
  }

  function isQuestion(el) { return matches(el, T.question) || !!closest(el.parentElement, T.question); }

  // Visible questions and answers in document order with their roles.
  function transcriptEntries() {
    var all = qsa(document, T.answer + ', ' + T.question).filter(visible);
    return all.map(function (el) { return { el: el, user: isQuestion(el) }; });
  }

  function conversationEntries() {
    var items = transcriptEntries();
    var out = [];
    for (var i = 0; i < items.length; i += 1) {
      var item = items[i];
      // The listed elements inside this one follow it directly in document order.
      var hasOther = false;
      for (var j = i + 1; j < items.length && item.el.contains(items[j].el); j += 1)
        if (items[j].user !== item.user) { hasOther = true; break; }
      if (hasOther) continue;
      var nestedInSame = false;
      for (var k = i - 1; k >= 0; k -= 1) {
        var outer = items[k];
        if (!outer.el.contains(item.el) || outer.user !== item.user) continue;
        var outerMixed = false;
        for (var n = k + 1; n < items.length && outer.el.contains(items[n].el); n += 1)
          if (items[n].user !== outer.user) { outerMixed = true; break; }
        if (!outerMixed) { nestedInSame = true; break; }
      }
      if (nestedInSame) continue;
      var text = answerText(item.el);
      if (!text) continue;
      out.push({ user: item.user, text: text });
    }
    return out;
  }

  function conversation() {
    var entries = conversationEntries();
    var hasAnswer = entries.some(function (e) { return !e.user; });
    if (!hasAnswer) {
      var last = latest();
      if (last) entries.push({ user: false, text: last });
    }
    if (!entries.length) return '';
    var counts = { q: 0, a: 0 };
    return entries.map(function (e) {
      var n = e.user ? (counts.q += 1) : (counts.a += 1);
      return (e.user ? 'PERTANYAAN' : 'JAWABAN') + ' ' + n + '\n' + e.text;
    }).join('\n\n' + '────────────────────' + '\n\n');
  }

  function conversationList() {
    var seen = {};
    var out = [];
    transcriptEntries().forEach(function (item) {
      var text = answerText(item.el);
      if (!text || Object.prototype.hasOwnProperty.call(seen, text)) return;
      seen[text] = true;
      out.push({ isUser: item.user, text: text });
    });
    return JSON.stringify(out);
  }

  // ------------------------------------------------------------------ copies

  var copyMemory = { text: null, at: 0, promise: null };
  var copyQueue = Promise.resolve();
  var copyWindow = null;

  function browserClipboard(text) {
    try {
      if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function')
        return navigator.clipboard.writeText(text).then(function () { return true; }, function () { return false; });
    } catch (e) { /* no clipboard access */ }
    return Promise.resolve(false);
  }

  function sendCopy(value) {
    if (typeof value !== 'string') return Promise.resolve(false);
    var text = value.trim();
    if (!text || text.length > 200000) return Promise.resolve(false);
    var now = Date.now();
    if (text === copyMemory.text && now - copyMemory.at < 3500 && copyMemory.promise) return copyMemory.promise;
    copyMemory.text = text;
    copyMemory.at = now;
    var work = copyQueue.then(function () {
      return callHandler('zqCopiedAnswer', text).then(function (r) { return r === true; }, function () { return false; });
    }).then(function (copied) {
      return copied ? true : browserClipboard(text);
    }).then(function (ok) {
      if (!ok && copyMemory.text === text) {
        copyMemory.text = null;
        copyMemory.promise = null;
      }
      return ok;
    });
    copyQueue = work.catch(function () {});
    copyMemory.promise = work;
    return work;
  }

  var COPY_LABEL = /\b(copy|salin|content_copy)\b|نسخ/i;
  var COPY_TRIGGER = 'button, [role="button"], [data-action*="copy" i], [aria-label*="copy" i], [aria-label*="salin" i], .copy-button';

  document.addEventListener('click', function (event) {
    var target = event.target;
    if (!target || !target.closest) return;
    var button = closest(target, COPY_TRIGGER);
    if (!button) return;
    if (!COPY_LABEL.test(label(button)) && !/copy/i.test(className(button))) return;
    var answer = closest(button, T.answer) || closest(button, T.copyAnswerScope);
    var text = answer ? answerText(answer) : '';
    if (!text) text = latest();
    if (!text) return;
    copyWindow = { text: text, until: Date.now() + 2000 };
    sendCopy(text).then(function (ok) {
      try { button.dispatchEvent(new CustomEvent('zq-copy-result', { detail: ok === true })); } catch (e) { /* detached */ }
    });
  }, true);

  document.addEventListener('copy', function (event) {
    var selection = window.getSelection ? String(window.getSelection() || '').trim() : '';
    if (selection) {
      var repaired = normalizeVideoText(selection);
      if (repaired !== selection && event.clipboardData) {
        event.clipboardData.setData('text/plain', repaired);
        event.preventDefault();
      }
      sendCopy(repaired);
      return;
    }
    if (copyWindow && Date.now() < copyWindow.until) sendCopy(normalizeVideoText(copyWindow.text));
  }, true);

  // ------------------------------------------------------------------- theme

  var themeMeta = null;
  // What the last application wrote, watched: a pass that wants the same
  // mode while nobody touched those elements since has nothing to do.
  var themeWatch = null;
  function themeKept(root, mode) {
    if (!themeWatch || themeWatch.mode !== mode || themeWatch.dirty) return false;
    if (themeWatch.observer.takeRecords().length) {
      themeWatch.dirty = true;
      return false;
    }
    return themeWatch.root === root && themeWatch.body === document.body && !!themeMeta && themeMeta.isConnected;
  }
  function watchTheme(root, mode) {
    if (!themeWatch) {
      themeWatch = { observer: new MutationObserver(function () { themeWatch.dirty = true; }) };
    } else {
      themeWatch.observer.disconnect();
    }
    var options = { attributes: true, attributeFilter: ['class', 'data-theme', 'style', 'content', 'name'] };
    [root, document.body, themeMeta].forEach(function (el) { if (el) themeWatch.observer.observe(el, options); });
    themeWatch.root = root;
    themeWatch.body = document.body;
    themeWatch.mode = mode;
    themeWatch.dirty = false;
  }
  function applyTheme(isDark) {
    try {
      var root = document.documentElement;
      if (!root) return;
      var mode = isDark ? 'dark' : 'light';
      if (themeKept(root, mode)) return;
      themeMeta = themeMeta && themeMeta.isConnected ? themeMeta : document.querySelector('meta[name="color-scheme"]');
      if (!themeMeta) {
        themeMeta = document.createElement('meta');
        themeMeta.setAttribute('name', 'color-scheme');
        (document.head || root).appendChild(themeMeta);
      }
      if (themeMeta.getAttribute('content') !== mode) themeMeta.setAttribute('content', mode);
      [root, document.body].forEach(function (el) {
        if (!el) return;
        setClass(el, 'dark-theme', isDark);
        setClass(el, 'dark', isDark);
        if (el.getAttribute('data-theme') !== mode) el.setAttribute('data-theme', mode);
        if (el.style.colorScheme !== mode) el.style.colorScheme = mode;
      });
      watchTheme(root, mode);
    } catch (e) { /* the page keeps its theme */ }
  }

  function wantedTheme(isDark) {
    if (typeof isDark === 'boolean') return isDark;
    if (typeof window._zqIsDark === 'boolean') return window._zqIsDark;
    return prefersDark();
  }

  // Asking a media query each pass would bring the page's styles up to date
  // first; the answer is kept and follows the query's changes instead.
  var darkQuery = null;
  var darkMatches = false;
  function prefersDark() {
    if (!window.matchMedia) return false;
    if (!darkQuery) {
      darkQuery = window.matchMedia('(prefers-color-scheme: dark)');
      darkMatches = darkQuery.matches;
      darkQuery.addEventListener('change', function (e) { darkMatches = e.matches; });
    }
    return darkMatches;
  }

  function setTheme(isDark) {
    var dark = wantedTheme(isDark);
    var previous = window._zqIsDark;
    window._zqIsDark = dark;
    if (typeof previous === 'boolean' && previous !== dark && typeof window.zqRun === 'function')
      window.zqRun(function () { applyTheme(dark); });
    else
      applyTheme(dark);
  }

  // -------------------------------------------------------------- style sheet

  var STYLE_ID = 'zq-conversation-ui';
  function styleText() {
    var hideBody = '{display:none !important;width:0 !important;height:0 !important;min-height:0 !important;' +
      'margin:0 !important;padding:0 !important;overflow:hidden !important;pointer-events:none !important;}';
    var dark = 'html.dark-theme, html.dark, html[data-theme="dark"]';
    function darkScoped(sel) { return dark.split(', ').map(function (d) { return d + ' ' + sel; }).join(', '); }
    return [
      T.hidden + hideBody,
      T.actionBars + hideBody,
      'html.zq-opening-language .cdk-overlay-container [role="menu"], html.zq-opening-language .mat-mdc-menu-panel,' +
        ' html.zq-opening-language .mat-mdc-menu-content{opacity:0 !important;}',
      '.cdk-overlay-container{z-index:99999 !important;}',
      'mat-sidenav-container, .mat-drawer-container{position:absolute !important;inset:0 !important;height:100% !important;}',
      // A zero flex basis: the column never measures the whole transcript to
      // size itself, so a change inside the transcript lays out only that.
      '.zq-chat-path{display:flex !important;flex-direction:column !important;flex:1 1 0 !important;min-height:0 !important;' +
        'max-height:100% !important;overflow:hidden !important;}',
      '.zq-chat-transcript-path{display:flex !important;flex-direction:column !important;flex:1 1 0 !important;min-height:0 !important;}',
      '.zq-chat-transcript{flex:1 1 0 !important;min-height:0 !important;overflow-y:auto !important;padding-bottom:24px !important;' +
        '-webkit-mask-image:none !important;mask-image:none !important;}',
      '.zq-chat-transcript::before, .zq-chat-transcript::after, .zq-chat-transcript-path::before, .zq-chat-transcript-path::after' +
        '{display:none !important;content:none !important;}',
      'html:not(.zq-native-limit-active) .zq-chat-composer-path{display:flex !important;flex-direction:column !important;' +
        'align-items:center !important;flex:0 0 auto !important;width:100% !important;box-sizing:border-box !important;}',
      'body.zq-chat-layout{height:var(--zq-chat-height, 100vh) !important;overflow:hidden !important;}',
      'chat-message, .chat-message, .from-user-container, .to-user-container{visibility:visible !important;opacity:1 !important;}',
      '.zq-chat-composer{position:relative !important;inset:auto !important;transform:none !important;flex:0 0 auto !important;' +
        'box-sizing:border-box !important;' +
        'width:calc(100% - 32px) !important;max-width:720px !important;margin:8px auto max(18px, env(safe-area-inset-bottom)) auto !important;}',
      '.zq-chat-composer.zq-chat-composer-empty{margin-top:auto !important;}',
      '.zq-chat-composer form, .zq-chat-composer .input-group, .zq-chat-composer .chat-input-container{width:100% !important;' +
        'box-sizing:border-box !important;' +
        'max-width:720px !important;margin-left:auto !important;margin-right:auto !important;}',
      '.zq-chat-composer textarea::placeholder, .zq-chat-composer input::placeholder{color:transparent !important;}',
      'html:not(.zq-native-limit-active) .zq-chat-composer, html:not(.zq-native-limit-active) .zq-chat-composer textarea' +
        '{visibility:visible !important;pointer-events:auto !important;}',
      '.rendered-markdown, .chat-response{font-size:var(--zq-font-size, 15.5px) !important;line-height:1.8 !important;' +
        'max-width:720px !important;margin-left:auto !important;margin-right:auto !important;}',
      '.rendered-markdown p + p, .chat-response p + p{margin-top:1em !important;}',
      '.rendered-markdown p, .rendered-markdown li, .chat-response p, .chat-response li{unicode-bidi:plaintext;}',
      '.chat-message-pair, chat-turn, app-chat-turn{margin-bottom:18px !important;}',
      '.chat-message-pair:last-child, chat-turn:last-child, app-chat-turn:last-child{margin-bottom:0 !important;}',
      darkScoped('.rendered-markdown') + '{color:#E4E4E7 !important;}',
      '.zq-chat-transcript{scrollbar-width:thin;}'
    ].join('\n');
  }

  // ----------------------------------------------------------- toolbar sweep

  var HIDE_ICONS = ['more_vert', 'more_horiz', 'add', 'plus', 'note_add', 'post_add', 'content_copy', 'copy'];
  var SOURCE_COUNT = /\d+\s*(sumber|source|sources|مصدر|مصادر)/i;

  function isSendButton(button) {
    if (button.getAttribute('type') === 'submit') return true;
    var text = (label(button) + ' ' + iconName(button)).toLowerCase();
    return /send|kirim/.test(text);
  }

  // Every match in the roots (the document when none), the roots included.
  function within(roots, selector) {
    if (!roots) return qsa(document, selector);
    var out = [];
    roots.forEach(function (root) {
      if (!root.isConnected) return;
      if (matches(root, selector)) out.push(root);
      qsa(root, selector).forEach(function (el) { out.push(el); });
    });
    return out;
  }

  function removeTopToolbars(roots) {
    within(roots, T.actionBars).forEach(function (el) { hideInline(el, true); });
    within(roots, T.sweepHidden).forEach(function (el) { hideInline(el); });
    within(roots, 'button, ' + T.icon).forEach(function (el) {
      if (inGuard(el)) return;
      var button = matches(el, 'button') ? el : closest(el, 'button');
      var name = iconName(el);
      if (name && HIDE_ICONS.indexOf(name) >= 0) hideInline(button || el);
    });
    within(roots, 'button').forEach(function (button) {
      if (inGuard(button)) return;
      var text = String(button.textContent || '').trim();
      if ((text === '+' || text === '＋') && !closest(button, '[contenteditable], textarea')) {
        hideInline(button);
        return;
      }
      if (!closest(button, T.composer + ', ' + T.composerBar + ', form') || isSendButton(button)) return;
      var aria = String(button.getAttribute('aria-label') || '').toLowerCase();
      if (/^\(?\d+\)?$/.test(text) || /\(\d+\)/.test(text) || SOURCE_COUNT.test(text) ||
          /source|sumber|filter/.test(aria))
        hideInline(button);
    });
    within(roots, 'span, div, b, strong, small, button, a').forEach(function (el) {
      if (el.firstElementChild || String(el.textContent || '').trim() !== 'PRO' || inGuard(el)) return;
      var holder = closest(el, 'button, a') || el;
      if (!qs(holder, 'input, textarea')) hideInline(holder);
    });
    within(roots, T.headerLike).forEach(function (header) {
      if (inGuard(header) || matches(header, T.mainArea + ', .chat-view')) return;
      var n = header.children.length;
      if (n < 1 || n > 10 || qs(header, 'textarea, input, form, [contenteditable]')) return;
      var t = String(header.textContent || '').toLowerCase();
      if (/shared|dibagikan/.test(t) || qs(header, '.user-avatar, .google-apps-button, a[aria-label*="Google Account" i]') ||
          (/sources|sumber/.test(t) && /studio|chat/.test(t)))
        hideInline(header);
    });
  }

  // ------------------------------------------------------------- cover sweep

  var SOURCE_LINE = /^\d+\s*(sumber|source|sources)\s*[·•]/i;
  function looksLikeSourceCount(text) {
    if (SOURCE_LINE.test(text)) return true;
    return /sumber|source/i.test(text) && /[·•]/.test(text) && /\b202\d\b/.test(text);
  }

  function removeHeroCard(roots, structural) {
    within(roots, T.covers).forEach(function (el) { if (!closest(el, T.composer + ', ' + T.composerBar)) hideInline(el); });
    within(roots, 'span, div, p, small').forEach(function (el) {
      if (el.children.length > 2 || inGuard(el)) return;
      var text = String(el.textContent || '').trim();
      if (!text || text.length > 60 || !looksLikeSourceCount(text)) return;
      var card = el;
      for (var up = 0; up < 3; up += 1) {
        var parent = card.parentElement;
        if (!parent || parent === document.body || matches(parent, T.mainArea + ', ' + T.transcript)) break;
        if (qs(parent, 'textarea, input, form, [contenteditable]') || holdsMessage(parent)) break;
        card = parent;
        if (matches(card, T.coverStops)) break;
      }
      hideInline(card);
    });
    within(roots, T.tabs).forEach(function (tab) {
      var t = fold(tab.textContent);
      if (['chat', 'obrolan', 'percakapan', 'الدردشة', 'المحادثة'].indexOf(t) < 0) return;
      var selected = tab.getAttribute('aria-selected') === 'true' || tab.classList.contains('active') ||
        tab.classList.contains('selected') || tab.classList.contains('mat-mdc-tab-active');
      if (!selected) press(tab);
    });
    within(roots, T.tabLists).forEach(function (el) { hideInline(el); });
    within(roots, T.jumpToBottom).forEach(function (el) { hideInline(el); });
    if (roots && !structural) return;
    qsa(document, T.transcript).forEach(function (container) {
      if (inGuard(container)) return;
      var before = [];
      var firstMessage = -1;
      for (var child = container.firstElementChild; child; child = child.nextElementSibling) {
        if (holdsMessage(child)) { firstMessage = before.length; break; }
        before.push(child);
      }
      before.forEach(function (child) {
        if (holdsMessage(child)) return;
        var text = String(child.textContent || '').trim();
        if (matches(child, T.introParts) || qs(child, T.introParts) || looksLikeSourceCount(text.slice(0, 60)) ||
            qs(child, 'img, svg, ' + T.icon))
          hideInline(child);
      });
      if (firstMessage < 0)
        qsa(container, T.emptyState + ' ' + T.introParts.split(', ').join(', ' + T.emptyState + ' ') + ', ' + T.emptyState + ' img, ' + T.emptyState + ' svg')
          .forEach(function (el) { hideInline(el); });
    });
    within(roots, 'span, div, p, h1, h2').forEach(function (el) {
      if (el.firstElementChild || inGuard(el)) return;
      var t = String(el.textContent || '').trim();
      if (t === '🕋' || (t.indexOf('🕋') >= 0 && t.length <= 4)) hideInline(el);
    });
    within(roots, '.loading-screen, app-loading, .notebook-loading').forEach(function (el) { hideInline(el); });
    within(roots, 'span, div, p').forEach(function (el) {
      if (el.firstElementChild || inGuard(el)) return;
      var t = String(el.textContent || '').trim();
      if (t && t.length < 35 && T.loadingTexts.test(t)) hideInline(el);
    });
  }

  // ------------------------------------------------------------- popup sweep

  var STOP_PATTERN = /(stop|hentikan|berhenti|إيقاف).{0,40}(generat|respons|answer|jawab|pembuat|إنشاء)/i;
  var DESTRUCTIVE_LABEL = /^(delete|hapus|clear|erase|discard|remove|buang|حذف|مسح|إزالة)$/i;
  var DESTRUCTIVE_TEXT = /\b(delete chat|delete history|delete conversation|clear chat|clear history|delete notebook|erase chat|discard)\b|(hapus riwayat|hapus obrolan|hapus percakapan|bersihkan riwayat|bersihkan obrolan)|(حذف\s+(سجل|المحادثة|الدردشة)|مسح\s+(سجل|المحادثة|الدردشة))/i;
  var WELCOME_PHRASES = ['selamat datang di notebooklm', 'selamat datang di gemini', 'welcome to notebooklm', 'welcome to gemini'];
  var PROVIDER_NAMES = ['notebooklm', 'gemini', 'google', 'notebook', 'buku catatan', 'دفتر الملاحظات'];
  var GREETINGS = ['selamat datang', 'welcome', 'مرحبًا', 'مرحبا', 'أهلًا', 'أهلا'];
  var PROMO_PHRASES = ['gemini notebook', 'fleksibilitas dan kontrol', 'flexibility and control', 'batas diperbarui',
    'limits updated', 'data anda dilindungi', 'your data is protected', 'بياناتك محمية', 'info terbaru', "what's new",
    'whats new', 'yang baru', 'fitur baru', 'ما الجديد', 'introducing notebooklm', 'memperkenalkan notebooklm',
    'your personalized ai', 'ai research assistant', 'asisten riset ai', 'notebooklm can be inaccurate',
    'notebooklm dapat memberikan informasi yang tidak akurat', 'get started with notebooklm', 'mulai menggunakan notebooklm',
    'try notebooklm', 'upgrade to notebooklm', 'notebooklm plus'];
  var DISMISS_LABELS = ['ok', 'okay', 'oke', 'baik', 'got it', 'mengerti', 'saya mengerti', 'paham', 'understood', 'close',
    'tutup', 'dismiss', 'skip', 'lewati', 'not now', 'nanti', 'lain kali', 'no thanks', 'tidak, terima kasih', 'lanjutkan',
    'lanjut', 'continue', 'mulai', 'mulai sekarang', 'get started', 'start', 'next', 'berikutnya', 'done', 'selesai',
    'حسنًا', 'حسنا', 'حسناً', 'موافق', 'فهمت', 'متابعة', 'استمرار', 'ابدأ', 'البدء', 'تخطي', 'إغلاق', 'اغلاق', 'تم',
    'التالي', 'ليس الآن', 'لا، شكرًا'];
  var CLOSE_ARIA = ['close', 'tutup', 'dismiss', 'إغلاق'];
  var PRESS_GAP = 1500;

  function containsAny(text, phrases) {
    for (var i = 0; i < phrases.length; i += 1) if (text.indexOf(phrases[i]) >= 0) return true;
    return false;
  }

  function isWelcomeDialog(dialog, F) {
    if (matches(dialog, T.welcomeDialogs) || qs(dialog, T.welcomeDialogs)) return true;
    if (containsAny(F, WELCOME_PHRASES)) return true;
    if (containsAny(F, PROVIDER_NAMES) && containsAny(F, GREETINGS)) return true;
    return containsAny(F, PROMO_PHRASES);
  }

  function hasUncheckedConsent(dialog) {
    return qsa(dialog, 'input[type="checkbox"], [role="checkbox"], mat-checkbox').some(function (box) {
      if (box.tagName === 'INPUT') return !box.checked;
      var input = qs(box, 'input[type="checkbox"]');
      if (input) return !input.checked;
      return box.getAttribute('aria-checked') !== 'true';
    });
  }

  function dismissButton(dialog) {
    var buttons = qsa(dialog, 'button, [role="button"]').filter(enabled);
    for (var i = 0; i < buttons.length; i += 1) {
      var b = buttons[i];
      var cl = cleanLabel(b);
      var aria = fold(b.getAttribute('aria-label'));
      if (DISMISS_LABELS.indexOf(cl) >= 0 || DISMISS_LABELS.indexOf(aria) >= 0 || iconName(b) === 'close' ||
          CLOSE_ARIA.indexOf(aria) >= 0)
        return b;
    }
    return null;
  }

  // While the repeated sweep runs, the dialogs on the page are kept up to
  // date from a watch on the tree and on the marks that make an element a
  // dialog (class, role, aria-modal), so a sweep over an unchanged page reads
  // only the dialogs it knew and one after a new turn only what the turn
  // brought, not the whole transcript. The watch only stores its records; the
  // sweep reads them.
  var DIALOG_MARKS = ['class', 'role', 'aria-modal'];
  var dialogWatch = null;
  var dialogsKnown = [];
  var dialogRecords = [];
  var dialogsRequery = false;
  var dialogsMoved = false;

  function keepDialog(el) {
    if (dialogsKnown.indexOf(el) >= 0) return;
    dialogsKnown.push(el);
    dialogsMoved = true;
  }
  function readDialogRecords(records) {
    for (var i = 0; i < records.length; i += 1) {
      var record = records[i];
      if (record.type === 'attributes') {
        dialogsMoved = true;
        if (matches(record.target, T.dialogs)) keepDialog(record.target);
        continue;
      }
      if (record.removedNodes.length) dialogsMoved = true;
      var added = record.addedNodes;
      for (var j = 0; j < added.length; j += 1) {
        var node = added[j];
        if (node.nodeType !== 1) continue;
        if (matches(node, T.dialogs)) keepDialog(node);
        if (node.firstElementChild) qsa(node, T.dialogs).forEach(keepDialog);
      }
    }
  }
  function watchDialogs() {
    dialogRecords = [];
    dialogsRequery = false;
    dialogsMoved = false;
    dialogWatch.observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: DIALOG_MARKS });
    dialogsKnown = qsa(document, T.dialogs);
  }
  function startDialogWatch() {
    if (dialogWatch || typeof MutationObserver !== 'function') return;
    dialogWatch = new MutationObserver(function (records) {
      if (dialogsRequery) return;
      // A page rebuilding itself: looking again costs less than the records.
      if (dialogRecords.length + records.length > 400) {
        dialogWatch.disconnect();
        dialogRecords = [];
        dialogsRequery = true;
        return;
      }
      for (var i = 0; i < records.length; i += 1) dialogRecords.push(records[i]);
    });
    watchDialogs();
  }
  function dialogsOnPage() {
    if (!dialogWatch) return qsa(document, T.dialogs);
    if (dialogsRequery) {
      watchDialogs();
      return dialogsKnown.slice();
    }
    var records = dialogRecords;
    dialogRecords = [];
    readDialogRecords(records);
    readDialogRecords(dialogWatch.takeRecords());
    if (dialogsMoved) {
      dialogsMoved = false;
      dialogsKnown = dialogsKnown.filter(function (d) { return d.isConnected && matches(d, T.dialogs); });
      dialogsKnown.sort(function (a, b) { return a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1; });
    }
    return dialogsKnown.slice();
  }

  function dismissPopups() {
    var found = false;
    var now = Date.now();
    dialogsOnPage().forEach(function (dialog) {
      if (inGuard(dialog)) return;
      if (matches(dialog, T.settingsDialog) || qs(dialog, T.settingsDialog) || matches(dialog, T.menus) || qs(dialog, T.menus)) return;
      var F = fold(dialog.textContent);
      if (!F) return;
      if (STOP_PATTERN.test(F)) return;
      var buttons = qsa(dialog, 'button, [role="button"]');
      if (buttons.some(function (b) { return DESTRUCTIVE_LABEL.test(cleanLabel(b)); }) || DESTRUCTIVE_TEXT.test(F)) return;
      var welcome = isWelcomeDialog(dialog, F);
      if (!welcome) return;
      if (/persyaratan layanan|terms of service|بنود الخدمة/.test(F)) {
        var welcomeType = matches(dialog, T.welcomeDialogs) || !!qs(dialog, T.welcomeDialogs) || /welcome|selamat datang|مرحب|notebooklm/.test(F);
        if (hasUncheckedConsent(dialog) || !welcomeType) return;
      }
      found = true;
      var button = dismissButton(dialog);
      if (button) {
        var last = Number(button.__zqPressedAt || 0);
        if (now - last >= PRESS_GAP) {
          button.__zqPressedAt = now;
          press(button);
        }
      } else {
        var lastEscape = Number(dialog.__zqEscapeAt || 0);
        if (now - lastEscape >= PRESS_GAP) {
          dialog.__zqEscapeAt = now;
          dialog.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', keyCode: 27, bubbles: true, cancelable: true }));
        }
      }
      hideInline(dialog);
      hideInline(closest(dialog, T.overlayPane));
    });
    if (!found) return;
    var menuOpen = !!qs(document, T.menus) || !!qs(document, T.settingsDialog);
    if (menuOpen) return;
    setClass(document.documentElement, T.scrollBlock, false);
    qsa(document, T.overlayBackdrop).forEach(function (b) {
      if (b.getAttribute('data-zq-hidden') === '1') return;
      b.style.setProperty('display', 'none', 'important');
      b.setAttribute('data-zq-hidden', '1');
    });
  }

  // --------------------------------------------------------- composer layout

  var LAYOUT_CLASSES = ['zq-chat-path', 'zq-chat-composer-path', 'zq-chat-transcript', 'zq-chat-transcript-path',
    'zq-chat-composer', 'zq-chat-composer-empty'];
  var ASK_LABEL = /^ajukan pertanyaan atau buat konten(\.\.\.|…)?$/i;
  var lastChatHeight = '';
  var viewportResized = false;

  var inputCache = null;
  function findInput(fresh) {
    if (!fresh && inputCache && inputCache.isConnected && matches(inputCache, T.inputs)) return inputCache;
    inputCache = searchInput();
    return inputCache;
  }
  function searchInput() {
    var inputs = qsa(document, T.inputs);
    if (!inputs.length) return null;
    var home = inputs.filter(function (i) { return closest(i, T.inputHome) && visible(i); });
    if (home.length) return home[0];
    var shown = inputs.filter(visible);
    return shown.length ? shown[0] : inputs[0];
  }

  function findComposer(input) {
    var composer = closest(input, T.composer);
    if (!composer) {
      var panel = closest(input, T.chatPanel);
      var node = input.parentElement;
      while (node && node !== panel && node !== document.body) {
        if (qs(node, 'button')) { composer = node; break; }
        node = node.parentElement;
      }
    }
    if (!composer) return null;
    while (composer.parentElement && matches(composer.parentElement, T.composer)) composer = composer.parentElement;
    return composer;
  }

  function holdsTurn(el) { return matches(el, T.transcript) || !!qs(el, T.question) || !!qs(el, T.answer); }

  function transcriptOf(child) {
    if (matches(child, T.transcript)) return child;
    var inner = qs(child, T.transcript) || qs(child, 'cdk-virtual-scroll-viewport');
    if (inner) return inner;
    var best = null;
    qsa(child, '*').forEach(function (el) {
      if (!qs(el, T.guard)) return;
      var oy = window.getComputedStyle(el).overflowY;
      if ((oy === 'auto' || oy === 'scroll') && (!best || best.contains(el))) best = el;
    });
    return best || child;
  }

  function anchorConversationInput(fresh) {
    var root = document.documentElement;
    if (!root || !document.body) return;
    var marks = { 'zq-chat-path': [], 'zq-chat-composer-path': [], 'zq-chat-transcript': [], 'zq-chat-transcript-path': [],
      'zq-chat-composer': [], 'zq-chat-composer-empty': [] };
    var input = findInput(fresh === true);
    var composer = input ? findComposer(input) : null;
    var empty = true;
    if (composer) {
      var conversationRoot = null;
      var branch = composer;
      var ancestors = [];
      for (var node = composer.parentElement; node && node !== root; node = node.parentElement) {
        ancestors.push(node);
        if (!conversationRoot) {
          var kids = toArray(node.children).filter(function (c) { return c !== branch && holdsTurn(c); });
          if (kids.length) {
            conversationRoot = node;
            kids.forEach(function (kid) {
              var transcript = transcriptOf(kid);
              marks['zq-chat-transcript'].push(transcript);
              for (var p = transcript.parentElement; p && p !== node; p = p.parentElement) marks['zq-chat-transcript-path'].push(p);
              if (qs(kid, T.question) || qs(kid, T.answer)) empty = false;
            });
          }
        }
        branch = node;
      }
      ancestors.forEach(function (a) { marks['zq-chat-path'].push(a); });
      if (conversationRoot) {
        for (var c = composer.parentElement; c && c !== conversationRoot; c = c.parentElement) marks['zq-chat-composer-path'].push(c);
      } else {
        var lone = qsa(document, T.transcript).filter(function (t) { return !t.contains(composer); })[0];
        if (lone) marks['zq-chat-transcript'].push(lone);
        empty = true;
      }
      marks['zq-chat-composer'].push(composer);
      if (empty) marks['zq-chat-composer-empty'].push(composer);
    }
    LAYOUT_CLASSES.forEach(function (name) {
      var wanted = marks[name];
      qsa(document, '.' + name).forEach(function (el) { if (wanted.indexOf(el) < 0) el.classList.remove(name); });
      wanted.forEach(function (el) { setClass(el, name, true); });
    });
    setClass(document.body, 'zq-chat-layout', !!composer);
    settledComposer = composer && !empty ? composer : null;
    if (input) {
      var placeholder = input.getAttribute('placeholder');
      if (placeholder) {
        if (!input.getAttribute('aria-label')) input.setAttribute('aria-label', placeholder);
        input.removeAttribute('placeholder');
      }
      var field = composer || input.parentElement;
      qsa(field, T.floatingLabel).forEach(function (l) {
        if (ASK_LABEL.test(String(l.textContent || '').trim())) hideInline(l);
      });
    }
    if (composer) {
      var s = composer.style;
      if (s.getPropertyValue('width') !== 'calc(100% - 32px)') {
        s.setProperty('margin-left', 'auto', 'important');
        s.setProperty('margin-right', 'auto', 'important');
        s.setProperty('left', 'auto', 'important');
        s.setProperty('right', 'auto', 'important');
        s.setProperty('transform', 'none', 'important');
        s.setProperty('width', 'calc(100% - 32px)', 'important');
        s.setProperty('max-width', '720px', 'important');
      }
    }
    // The viewport's height changes only with a resize; reading it after a
    // change of the page would force a layout for nothing.
    if (fresh === true || viewportResized || !lastChatHeight) {
      viewportResized = false;
      var vv = window.visualViewport;
      var height = Math.round(vv && vv.height ? vv.height : window.innerHeight) + 'px';
      if (height !== lastChatHeight) {
        lastChatHeight = height;
        root.style.setProperty('--zq-chat-height', height);
      }
    }
  }

  // The composer as the last layout pass left it, when the conversation
  // beside it already held messages.
  var settledComposer = null;
  // Turns added to a marked transcript that already holds messages change
  // neither the layout marks, nor what sits before the first message, nor
  // the stop button: a batch of only those needs no page-wide pass.
  function addsSettledTurns(record, parent) {
    if (record.type !== 'childList' || record.removedNodes.length || !record.addedNodes.length) return false;
    if (!settledComposer || !settledComposer.isConnected || !settledComposer.classList.contains('zq-chat-composer') ||
        settledComposer.classList.contains('zq-chat-composer-empty'))
      return false;
    if (!closest(parent, '.zq-chat-transcript')) return false;
    for (var i = 0; i < record.addedNodes.length; i += 1)
      if (!holdsMessageNode(record.addedNodes[i])) return false;
    return true;
  }

  var layoutTimer = null;
  var layoutFrame = null;
  function scheduleLayout() {
    if (paused || layoutTimer !== null || layoutFrame !== null) return;
    layoutTimer = setTimeout(function () {
      layoutTimer = null;
      if (paused) return;
      layoutFrame = requestAnimationFrame(function () {
        layoutFrame = null;
        if (!paused) anchorConversationInput();
      });
    }, 150);
  }

  // -------------------------------------------------------------------- clean

  var lastClean = 0;
  var styleCache = null;
  var styleElement = null;
  // A scoped pass trusts the style element it wrote; a full pass checks it.
  function ensureStyleCached(trustWritten) {
    if (trustWritten && styleElement && styleElement.isConnected) return;
    if (styleCache === null) styleCache = styleText();
    var style = document.getElementById(STYLE_ID);
    if (!style) {
      style = document.createElement('style');
      style.id = STYLE_ID;
      (document.head || document.documentElement).appendChild(style);
    }
    if (style.textContent !== styleCache) style.textContent = styleCache;
    styleElement = style;
  }

  // roots: the nodes added outside the conversation since the last pass, or
  // null for the whole document.
  function cleanPass(roots, structural) {
    applyTheme(wantedTheme());
    ensureStyleCached(!!roots);
    var scoped = roots ? roots.filter(function (r) { return r.isConnected && !matches(r, T.guard); }) : null;
    if (!scoped || scoped.length) {
      try { removeTopToolbars(scoped); } catch (e) { /* next pass */ }
    }
    try { removeHeroCard(scoped, structural); } catch (e) { /* next pass */ }
    if (!roots || structural) {
      try { anchorConversationInput(!roots); } catch (e) { /* next pass */ }
      // Looking for them walks the whole page, so only passes that may have
      // brought one look.
      var spacers = document.getElementsByClassName('zq-bottom-spacer');
      while (spacers.length) spacers[0].parentNode.removeChild(spacers[0]);
    }
    if (!roots) {
      try { dismissPopups(); } catch (e) { /* next pass */ }
    }
  }

  function clean(force) {
    if (!document.documentElement) return;
    var now = Date.now();
    if (force !== true && now - lastClean < 800) return;
    lastClean = now;
    pendingRoots = [];
    pendingStructural = false;
    pendingTurns = false;
    // A full pass forgets what the observer kept: changes made while paused
    // were never seen.
    writingKnown = null;
    answersCache = null;
    cleanPass(null, true);
  }

  // ----------------------------------------------------------- access checks

  var SURFACE_EXCLUDE = /message\s*\(optional\)|pesan\s*\(opsional\)|request.?access|minta.?akses|رسالة\s*\(اختياري\)/i;
  var DENIED_BODY = /anda memerlukan akses|buku catatan tidak ditemukan|tidak dapat membuka notebook|you need access|you don['’]t have access|do not have access|don['’]t have permission|access denied|notebook not found|unable to open notebook|تحتاج إلى إذن للوصول|تعذّ?ر فتح/;
  var DENIED_TITLE = /anda memerlukan akses|you need access|access denied|request access|تحتاج إلى إذن|طلب الوصول/;
  var REQUEST_PHRASES = ['anda memerlukan akses', 'minta akses', 'you need access', 'request access', 'ask for access', 'تحتاج إلى إذن', 'طلب الوصول'];
  var REQUEST_BUTTONS = ['request access', 'minta akses', 'ask for access', 'طلب الوصول'];

  function fieldDescription(input) {
    return [input.getAttribute('placeholder'), input.getAttribute('aria-label'), input.getAttribute('name'), input.id].filter(Boolean).join(' ');
  }

  function liveChatSurface() {
    if (qs(document, T.liveSurface)) return true;
    return qsa(document, T.liveInputHome.split(', ').map(function (h) { return h + ' textarea, ' + h + ' input'; }).join(', '))
      .some(function (input) {
        if (input.tagName === 'INPUT' && !/^(text|search|)$/i.test(input.getAttribute('type') || '')) return false;
        return visible(input) && !SURFACE_EXCLUDE.test(fieldDescription(input));
      });
  }

  function accessDenied() {
    if (liveChatSurface()) return false;
    if (qs(document, T.accessDeniedMarks)) return true;
    var buttons = qsa(document, 'button, a, [role="button"]');
    for (var i = 0; i < buttons.length; i += 1) {
      if (REQUEST_BUTTONS.indexOf(fold(buttons[i].textContent)) >= 0 && visible(buttons[i])) return true;
    }
    var body = document.body ? String(document.body.innerText || document.body.textContent || '').toLowerCase() : '';
    if (DENIED_BODY.test(body)) return true;
    return DENIED_TITLE.test(String(document.title || '').toLowerCase());
  }

  function isRequestAccessInput(input) {
    if (!closest(input, T.liveInputHome) && SURFACE_EXCLUDE.test(fieldDescription(input))) return true;
    var holder = closest(input, 'form, [role="dialog"], mat-dialog-container');
    if (!holder || holdsMessage(holder)) return false;
    var t = fold(holder.textContent);
    return containsAny(t, REQUEST_PHRASES);
  }

  function inputReady() {
    if (accessDenied()) return false;
    return qsa(document, T.inputs).some(function (input) {
      if (input.disabled || input.getAttribute('aria-disabled') === 'true') return false;
      if (input.getAttribute('contenteditable') === 'false') return false;
      if (isRequestAccessInput(input)) return false;
      if (visible(input)) return true;
      var cs = window.getComputedStyle(input);
      return input.getBoundingClientRect().width > 0 && cs.display !== 'none';
    });
  }

  function probe() {
    if (accessDenied()) return 'denied';
    return inputReady() ? 'ready' : 'loading';
  }

  // ---------------------------------------------------------- language setting

  var OUTPUT_LANGUAGE = /output language|bahasa output|bahasa keluaran|لغة الإخراج/i;
  var LANGUAGE_ICONS = ['language', 'public', 'translate'];

  function outputLanguageItem() {
    var items = qsa(document, T.openMenuItems + ', ' + T.overlayPane + ' [role="menuitem"]');
    for (var i = 0; i < items.length; i += 1) {
      var text = String(items[i].textContent || '') + ' ' + String(items[i].getAttribute('aria-label') || '');
      var icon = iconName(items[i]);
      var textNoIcon = cleanLabel(items[i]);
      if (OUTPUT_LANGUAGE.test(text)) return items[i];
      if (LANGUAGE_ICONS.indexOf(icon) >= 0 && /language|bahasa|output|لغة/i.test(textNoIcon)) return items[i];
    }
    return null;
  }

  function settingsButton() {
    var button = qs(document, T.settingsButton);
    if (button) return button;
    var icons = qsa(document, T.icon);
    for (var i = 0; i < icons.length; i += 1) {
      if (iconName(icons[i]) === 'settings') {
        var b = closest(icons[i], 'button');
        if (b) return b;
      }
    }
    return qs(document, T.moreButton);
  }

  function openLanguageSettings(keepHidden) {
    var root = document.documentElement;
    var hide = keepHidden === true;
    setClass(root, 'zq-opening-language', true);
    var item = outputLanguageItem();
    if (item) {
      press(item);
      if (!hide) setClass(root, 'zq-opening-language', false);
      return true;
    }
    var button = settingsButton();
    if (!button || !enabled(button)) {
      setClass(root, 'zq-opening-language', false);
      return false;
    }
    try {
      press(button);
    } catch (e) {
      setClass(root, 'zq-opening-language', false);
      return false;
    }
    var started = Date.now();
    (function look() {
      var found = outputLanguageItem();
      if (found) {
        press(found);
        if (!hide) setClass(root, 'zq-opening-language', false);
        return;
      }
      if (Date.now() - started >= 2500) {
        setClass(root, 'zq-opening-language', false);
        return;
      }
      setTimeout(look, 25);
    })();
    return true;
  }

  // --------------------------------------------------------------- follow

  var followPaused = false;
  var followFrame = null;
  function scrollHost() {
    for (var i = 0; i < T.scrollHosts.length; i += 1) {
      var el = qs(document, T.scrollHosts[i]);
      if (el && el.scrollHeight - el.clientHeight > 24) return el;
    }
    return document.scrollingElement || document.documentElement;
  }
  function scrollToEnd() {
    if (followPaused) return;
    var host = scrollHost();
    if (host) host.scrollTop = host.scrollHeight;
  }
  function follow() {
    if (followPaused || followFrame !== null) return;
    followFrame = requestAnimationFrame(function () {
      followFrame = null;
      scrollToEnd();
    });
  }
  // The answer being written is followed as it grows. A size observer's
  // callback comes after the frame's own layout, so finding the end there
  // forces none; a frame callback would lay the page out a second time.
  var followWatch = null;
  function followAnswer(el) {
    if (typeof ResizeObserver !== 'function') {
      follow();
      return;
    }
    if (followWatch && followWatch.el === el) return;
    stopFollowingAnswer();
    if (!el) return;
    var observer = new ResizeObserver(function () {
      if (!paused) scrollToEnd();
    });
    observer.observe(el);
    followWatch = { el: el, observer: observer };
  }
  function stopFollowingAnswer() {
    if (!followWatch) return;
    followWatch.observer.disconnect();
    followWatch = null;
  }
  function resumeFollow() { followPaused = false; }

  document.addEventListener('touchstart', function (e) {
    var host = scrollHost();
    if (host && e.target && host.contains(e.target)) followPaused = true;
  }, true);
  document.addEventListener('wheel', function (e) { if (e.deltaY < 0) followPaused = true; }, { capture: true, passive: true });
  document.addEventListener('click', function (e) {
    if (!closest(e.target, T.submitClick)) return;
    resumeFollow();
    setTimeout(follow, 50);
    setTimeout(follow, 250);
  }, true);
  document.addEventListener('keydown', function (e) {
    if (e.key !== 'Enter' || e.shiftKey) return;
    var t = e.target;
    if (!t || !(t.isContentEditable || t.tagName === 'TEXTAREA' || t.tagName === 'INPUT')) return;
    resumeFollow();
    setTimeout(follow, 80);
  }, true);

  // ------------------------------------------------------------ send a prompt

  function sendPrompt(text) {
    if (typeof text !== 'string' || !text) return false;
    var input = findInput() || qs(document, T.textInputs);
    if (!input) return false;
    resumeFollow();
    try { input.focus(); } catch (e) { /* not focusable */ }
    if (input.tagName === 'TEXTAREA' || input.tagName === 'INPUT') {
      var setter = Object.getOwnPropertyDescriptor(input.tagName === 'TEXTAREA' ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype, 'value');
      if (setter && setter.set) setter.set.call(input, text); else input.value = text;
      input.dispatchEvent(new Event('input', { bubbles: true }));
      input.dispatchEvent(new Event('change', { bubbles: true }));
    } else {
      input.textContent = text;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    }
    setTimeout(function () {
      var send = qs(document, T.sendButton);
      if (send && enabled(send)) {
        press(send);
      } else {
        ['keydown', 'keypress', 'keyup'].forEach(function (type) {
          input.dispatchEvent(new KeyboardEvent(type, { key: 'Enter', code: 'Enter', keyCode: 13, which: 13, bubbles: true, cancelable: true }));
        });
      }
    }, 60);
    return true;
  }

  // ----------------------------------------------------- chat history delete

  var DELETE_VERB = /delete|hapus|clear|refresh|reset|حذف|مسح/i;
  var DELETE_NOUN = /chat|history|riwayat|obrolan|percakapan|محادث|سجل/i;
  var CONFIRM_LABELS = ['delete', 'hapus', 'clear', 'confirm', 'konfirmasi', 'continue', 'lanjutkan', 'ok', 'ya', 'حذف', 'مسح', 'تأكيد'];
  var NOTICE_FAILED = /failed|error|try again|could not|not deleted|gagal|kesalahan|tidak.{0,20}(dihapus|terhapus)|تعذّر|خطأ/i;
  var NOTICE_DONE = /\b(deleted|cleared|dihapus|terhapus|dibersihkan)\b|تم.{0,15}(حذف|مسح)/i;
  var OPTION_ICONS = ['more_vert', 'more_horiz', 'refresh', 'delete', 'delete_outline'];

  function pressable(el) {
    return !!el && el.isConnected && !el.disabled && el.getAttribute('aria-disabled') !== 'true';
  }
  function visibleMessages() { return qsa(document, T.answer + ', ' + T.question).filter(visible); }
  function noticeTexts() { return qsa(document, T.notices).map(function (n) { return String(n.textContent || '').trim(); }).filter(Boolean); }
  function deleteItem() {
    var candidates = qsa(document, T.deleteItems);
    for (var i = 0; i < candidates.length; i += 1) {
      var el = candidates[i];
      var isMenuThing = matches(el, '[role="menuitem"], li') || !!closest(el, T.menus + ', ' + T.overlayPane);
      var text = fold(el.textContent + ' ' + (el.getAttribute('aria-label') || ''));
      var named = /delete chat|hapus riwayat|refresh/i.test(text);
      if (!isMenuThing && !(matches(el, 'button') && named)) continue;
      if (inGuard(el) || !pressable(el)) continue;
      if (DELETE_VERB.test(text) && DELETE_NOUN.test(text)) return el;
    }
    return null;
  }
  function optionButtons() {
    var found = qsa(document, T.chatOptionButtons);
    qsa(document, T.icon).forEach(function (icon) {
      if (OPTION_ICONS.indexOf(iconName(icon)) < 0) return;
      var b = closest(icon, 'button');
      if (b && found.indexOf(b) < 0) found.push(b);
    });
    return found.filter(function (b) { return !inGuard(b); });
  }
  function openDialogs() {
    return qsa(document, T.dialogs).filter(function (d) { return !matches(d, T.menus) && !qs(d, T.menus) && visible(d); });
  }

  function deleteChatHistory() {
    return (async function () {
      var before = noticeTexts();
      if (!visibleMessages().length) return inputReady();
      var item = deleteItem();
      if (!item) {
        var buttons = optionButtons();
        var started = Date.now();
        for (var i = 0; i < buttons.length && !item && Date.now() - started < 3500; i += 1) {
          if (!pressable(buttons[i])) continue;
          press(buttons[i]);
          for (var tries = 0; tries < 6 && !item; tries += 1) {
            await wait(120);
            item = deleteItem();
          }
          if (!item) document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
        }
      }
      if (!item || !pressable(item)) return false;
      press(item);
      var confirmed = false;
      var confirmStart = Date.now();
      while (Date.now() - confirmStart < 3500) {
        var dialogs = qsa(document, T.dialogs).filter(function (d) { return !matches(d, T.menus) && !qs(d, T.menus); });
        var target = null;
        for (var d = 0; d < dialogs.length && !target; d += 1) {
          var t = String(dialogs[d].textContent || '');
          if (!DELETE_VERB.test(t) && !DELETE_NOUN.test(t)) continue;
          target = qsa(dialogs[d], 'button').filter(pressable).filter(function (b) {
            return CONFIRM_LABELS.indexOf(cleanLabel(b)) >= 0;
          })[0] || null;
        }
        if (target) {
          press(target);
          confirmed = true;
          break;
        }
        if (!dialogs.length && !visibleMessages().length) {
          confirmed = true;
          break;
        }
        await wait(120);
      }
      if (!confirmed) return false;
      var outcomeStart = Date.now();
      var settleStart = 0;
      while (Date.now() - outcomeStart < 8000) {
        var notices = qsa(document, T.notices).filter(visible).map(function (n) { return String(n.textContent || '').trim(); });
        var fresh = notices.filter(function (n) { return n && before.indexOf(n) < 0; });
        if (fresh.some(function (n) { return NOTICE_FAILED.test(n); })) return false;
        if (!openDialogs().length && inputReady() && !visibleMessages().length) {
          var quick = fresh.some(function (n) { return (DELETE_VERB.test(n) || DELETE_NOUN.test(n)) && NOTICE_DONE.test(n); });
          if (!settleStart) settleStart = Date.now();
          if (Date.now() - settleStart >= (quick ? 600 : 1200)) return true;
        } else {
          settleStart = 0;
        }
        await wait(120);
      }
      return false;
    })();
  }

  // ---------------------------------------------------------- answer progress

  var generating = false;
  var lastAnswer = '';
  // Whether a stop button is shown, kept until something outside the
  // conversation changes: an answer being written never moves it.
  var writingKnown = null;
  function providerWriting() {
    if (writingKnown === null) writingKnown = qsa(document, T.stopButton).some(shownByStyle);
    return writingKnown;
  }
  function checkGenerationState() {
    var writing = providerWriting();
    if (!writing && !generating) return;
    var el = latestAnswerElement();
    if (writing && !generating) {
      generating = true;
      lastAnswer = el ? answerText(el) : '';
      followAnswer(el);
      notify('zqAnswerState', { state: 'generating', text: lastAnswer });
      return;
    }
    if (writing) {
      var text = el ? answerText(el) : '';
      if (text && text !== lastAnswer) {
        lastAnswer = text;
        followAnswer(el);
        notify('zqAnswerChunk', { text: text });
      }
      return;
    }
    generating = false;
    stopFollowingAnswer();
    var finalText = el ? answerText(el) : '';
    lastAnswer = finalText;
    notify('zqAnswerState', { state: 'completed', text: finalText });
  }

  // --------------------------------------------------------------- reload keys

  window.addEventListener('keydown', function (e) {
    var isR = e.key === 'r' || e.key === 'R' || e.keyCode === 82;
    if ((isR && (e.metaKey || e.ctrlKey)) || e.key === 'F5' || e.keyCode === 116) {
      e.preventDefault();
      e.stopPropagation();
    }
  }, true);

  // -------------------------------------------------------------- background

  var paused = window._zqBackgroundPaused === true;
  function setBackgroundPaused(value) {
    paused = value === true;
    window._zqBackgroundPaused = paused;
    if (!paused) {
      clean(true);
      scheduleLayout();
      checkGenerationState();
    }
  }

  // ---------------------------------------------------------------- observers

  var cleanTimer = null;
  var pendingRoots = [];
  var pendingStructural = false;
  var pendingTurns = false;

  // Sorts a batch: changes inside messages are conversation content; nodes
  // added elsewhere are swept by the next pass. True when a dialog came.
  function noteMutations(records) {
    var dialog = false;
    for (var i = 0; i < records.length; i += 1) {
      var record = records[i];
      var parent = record.target.nodeType === 1 ? record.target : record.target.parentElement;
      if (!parent || inGuard(parent)) continue;
      if (addsSettledTurns(record, parent)) {
        answersCache = null;
        pendingTurns = true;
        continue;
      }
      writingKnown = null;
      if (record.type !== 'childList') continue;
      if (record.removedNodes.length) pendingStructural = true;
      for (var r = 0; r < record.removedNodes.length; r += 1)
        if (holdsMessageNode(record.removedNodes[r])) answersCache = null;
      var added = record.addedNodes;
      for (var j = 0; j < added.length; j += 1) {
        var node = added[j];
        pendingStructural = true;
        if (holdsMessageNode(node)) answersCache = null;
        // A new turn of the transcript holds nothing to sweep.
        if (node.nodeType === 1 && closest(parent, T.transcript) && (matches(node, T.guard) || qs(node, T.guard))) continue;
        var root = node.nodeType === 1 ? node : parent;
        if (pendingRoots.indexOf(root) < 0) pendingRoots.push(root);
        if (!dialog && (matches(root, T.dialogsForObserver) || qs(root, T.dialogsForObserver) || closest(parent, T.dialogsForObserver)))
          dialog = true;
      }
    }
    return dialog;
  }

  function runCleanTimer(delay) {
    cleanTimer = setTimeout(function () {
      cleanTimer = null;
      if (paused) return;
      var wait = 800 - (Date.now() - lastClean);
      if (wait > 0 && (pendingRoots.length || pendingStructural || pendingTurns)) {
        runCleanTimer(wait);
        return;
      }
      if (pendingRoots.length || pendingStructural || pendingTurns) {
        lastClean = Date.now();
        var roots = pendingRoots;
        var structural = pendingStructural;
        pendingRoots = [];
        pendingStructural = false;
        pendingTurns = false;
        cleanPass(roots, structural);
      }
      checkGenerationState();
    }, delay);
  }

  // Changes inside messages and settled turns alone, while no answer is
  // written and the theme and style sheet stand as the last pass left them:
  // a pass would find nothing to do, and the progress check nothing to report.
  function nothingToClean() {
    if (pendingRoots.length || pendingStructural || generating || writingKnown !== false) return false;
    if (!styleElement || !styleElement.isConnected) return false;
    var root = document.documentElement;
    return !!root && themeKept(root, wantedTheme() ? 'dark' : 'light');
  }

  function onMutations(records) {
    if (paused) return;
    if (noteMutations(records)) {
      try { dismissPopups(); } catch (e) { /* next sweep */ }
    }
    if (cleanTimer !== null) return;
    if (nothingToClean()) {
      pendingTurns = false;
      return;
    }
    runCleanTimer(300);
  }

  function observe() {
    new MutationObserver(onMutations).observe(document.body, {
      childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ['aria-label', 'data-action', 'disabled', 'hidden']
    });
    new MutationObserver(function () { scheduleLayout(); }).observe(document.documentElement, {
      subtree: true, attributes: true, attributeFilter: ['placeholder', 'disabled', 'aria-disabled']
    });
    new MutationObserver(function (records) {
      for (var i = 0; i < records.length; i += 1) {
        var parent = records[i].target.nodeType === 1 ? records[i].target : records[i].target.parentElement;
        if (parent && !inGuard(parent) && !addsSettledTurns(records[i], parent)) { scheduleLayout(); return; }
      }
    }).observe(document.documentElement, { childList: true, subtree: true });
  }
  function onResize() {
    viewportResized = true;
    scheduleLayout();
  }
  window.addEventListener('resize', onResize);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', onResize);

  // ------------------------------------------------------------------ install

  /*@ZQ_MENU_BACKDROP@*/

  var notebook = {
    clean: function (force) { clean(force === true); },
    activate: function () { clean(true); },
    ready: function () { return inputReady(); },
    inputReady: function () { return inputReady(); },
    probe: function () { return probe(); },
    latest: function () { return latest(); },
    conversation: function () { return conversation(); },
    conversationList: function () { return conversationList(); },
    accessDenied: function () { return accessDenied(); },
    setTheme: function (isDark) { setTheme(isDark); },
    openLanguageSettings: function (keepHidden) { return openLanguageSettings(keepHidden === true); },
    deleteChatHistory: function () { return deleteChatHistory(); },
    clearChat: function () { return deleteChatHistory(); }
  };
  Object.freeze(notebook);
  window.zqNotebook = notebook;
  window.zqGetConversationList = function () { return conversationList(); };
  window.zqOpenLanguageSettings = notebook.openLanguageSettings;
  window.zqDeleteChatHistory = notebook.deleteChatHistory;
  window.zqClearChat = notebook.clearChat;
  window.zqSendPrompt = function (text) { return sendPrompt(text); };
  window.zqSetTheme = function (isDark) { setTheme(isDark); };
  window.zqApplyTheme = function (isDark) { applyTheme(wantedTheme(isDark)); };
  window.zqSetBackgroundPaused = function (value) { setBackgroundPaused(value); };
  window.zqSetSuspended = window.zqSetBackgroundPaused;

  function start() {
    ensureStyleCached();
    clean(true);
    startDialogWatch();
    dismissPopups();
    var sweeps = 0;
    var sweeper = setInterval(function () {
      if (paused) return;
      sweeps += 1;
      try { dismissPopups(); } catch (e) { /* next sweep */ }
      if (sweeps >= 120) {
        clearInterval(sweeper);
        // Let go inline: a function first called this late costs the engine
        // a compile of several milliseconds.
        if (dialogWatch) dialogWatch.disconnect();
        dialogWatch = null;
        dialogsKnown = [];
        dialogRecords = [];
      }
    }, 250);
    whenBody(observe);
    if (document.readyState === 'loading')
      document.addEventListener('DOMContentLoaded', function () { if (!paused) clean(true); });
  }
  /*@ZQ_DOM_WAITS@*/
  whenRoot(start);
})();
