// Theme script: the page's colour scheme, theme classes and canvas colours for
// the application's theme, and the controller's own theme. On a change of an
// already themed page it goes through the skin's fade.
(function () {
  'use strict';
  /*@ZQ_GUARD@*/
  var D = /*@ZQ_DARK@*/false;
  var FADE = /*@ZQ_FADE@*/false;
  function applyTheme() {
    var root = document.documentElement;
    if (!root) return;
    var mode = D ? 'dark' : 'light';
    var meta = document.querySelector('meta[name="color-scheme"]');
    if (!meta) {
      meta = document.createElement('meta');
      meta.setAttribute('name', 'color-scheme');
      (document.head || root).appendChild(meta);
    }
    meta.setAttribute('content', mode);
    var native = document.getElementById('zq-native-dark-mode');
    if (native && native.parentNode) native.parentNode.removeChild(native);
    [root, document.body].forEach(function (el) {
      if (!el) return;
      el.classList.toggle('dark', D);
      el.classList.toggle('dark-theme', D);
      el.setAttribute('data-theme', mode);
      el.style.colorScheme = mode;
    });
    var canvas = document.getElementById('zq-theme-canvas-style');
    if (!canvas) {
      canvas = document.createElement('style');
      canvas.id = 'zq-theme-canvas-style';
      (document.head || root).appendChild(canvas);
    }
    canvas.textContent = D
      ? 'html, body { background-color: #18181B !important; color: #E4E4E7 !important; }'
      : 'html, body { background-color: #FFFFFF !important; color: #18181B !important; }';
    if (window.zqNotebook && typeof window.zqNotebook.setTheme === 'function') window.zqNotebook.setTheme(D);
  }
  // At document start the root element may not exist yet.
  function whenRoot(fn) {
    if (document.documentElement) {
      fn();
      return;
    }
    var waiting = new MutationObserver(function () {
      if (!document.documentElement) return;
      waiting.disconnect();
      fn();
    });
    waiting.observe(document, { childList: true });
  }
  function safely(fn) {
    return function () {
      try { fn(); } catch (e) { /* the page keeps its theme */ }
    };
  }
  var previous = window._zqIsDark;
  window._zqIsDark = D;
  if (FADE && typeof previous === 'boolean' && previous !== D && typeof window.zqRun === 'function') safely(function () { window.zqRun(applyTheme); })();
  else whenRoot(safely(applyTheme));
})();
