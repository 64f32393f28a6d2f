// zqSetMenuOpen and its outside-interaction listener. The state lives on one
// hidden window property so the support script's and the controller's copies
// of this function agree about the open menu.
(function () {
  var state = window.__zqMenuState;
  if (!state) {
    state = { open: false, listener: null };
    try {
      Object.defineProperty(window, '__zqMenuState', { value: state, enumerable: false });
    } catch (e) { /* a frozen window keeps the local state */ }
  }
  var EVENTS = ['pointerdown', 'mousedown', 'touchstart', 'click'];

  function removeBackdrop() {
    var old = document.getElementById('zq-menu-backdrop');
    if (old && old.parentNode) old.parentNode.removeChild(old);
  }

  function detach() {
    if (!state.listener) return;
    for (var i = 0; i < EVENTS.length; i += 1) window.removeEventListener(EVENTS[i], state.listener, true);
    state.listener = null;
  }

  function dismiss() {
    state.open = false;
    detach();
    removeBackdrop();
    var bridge = window.zqBridge;
    if (bridge && typeof bridge.callHandler === 'function') {
      try { bridge.callHandler('zqDismissMenu').catch(function () {}); } catch (e) { /* no application */ }
    }
  }

  function onOutside(event) {
    if (!state.open) return;
    event.preventDefault();
    if (event.stopImmediatePropagation) event.stopImmediatePropagation();
    event.stopPropagation();
    dismiss();
  }

  window.zqSetMenuOpen = function (isOpen) {
    state.open = isOpen === true;
    removeBackdrop();
    detach();
    if (!state.open) return;
    state.listener = onOutside;
    for (var i = 0; i < EVENTS.length; i += 1) window.addEventListener(EVENTS[i], onOutside, true);
    var backdrop = document.createElement('div');
    backdrop.id = 'zq-menu-backdrop';
    backdrop.setAttribute('style', 'position:fixed!important;top:0!important;left:0!important;width:100vw!important;' +
      'height:100vh!important;z-index:2147483647!important;background:transparent!important;' +
      'cursor:default!important;-webkit-tap-highlight-color:transparent!important;');
    for (var j = 0; j < EVENTS.length; j += 1) backdrop.addEventListener(EVENTS[j], onOutside, true);
    (document.body || document.documentElement).appendChild(backdrop);
  };
})();
