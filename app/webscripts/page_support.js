// Support script: the reading font scale and the backdrop that closes the
// room's options menu. Redefined on every evaluation.
(function () {
  'use strict';
  /*@ZQ_GUARD@*/

  /*@ZQ_FONT_RULES@*/

  function styleParent() { return document.head || document.documentElement; }

  window.applyVelmoraFontScale = function (value) {
    var scale = Number(value);
    if (!isFinite(scale)) return;
    scale = Math.min(2, Math.max(0.85, scale));
    var base = Math.round(scale * 15);
    var root = document.documentElement;
    if (!root) return;
    root.style.setProperty('--zq-font-size', base + 'px', 'important');
    if (document.body) document.body.style.setProperty('--zq-font-size', base + 'px', 'important');
    try { if (typeof window.zqSkinApply === 'function') window.zqSkinApply(); } catch (e) { /* the skin keeps its last pass */ }
    var parent = styleParent();
    var style = document.getElementById('zq-font-scale-style');
    if (!style) {
      style = document.createElement('style');
      style.id = 'zq-font-scale-style';
    }
    if (style.parentNode !== parent || parent.lastElementChild !== style) parent.appendChild(style);
    var rules = zqFontScaleRules(base);
    if (style.textContent !== rules) style.textContent = rules;
  };

  /*@ZQ_MENU_BACKDROP@*/
})();
