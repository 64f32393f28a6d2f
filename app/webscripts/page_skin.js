// Skin part of the main page script: the application's look on the
// provider's notebook page, the answer tagging for mixed Arabic and Latin
// text, a copy button under every finished answer, stage texts while an
// answer is prepared, the provider's daily-limit banner, the answer language
// and the labels' language. It only adds classes, attributes, a style sheet
// and a few elements; it never changes answer text.
(function () {
  'use strict';
  /*@ZQ_GUARD@*/

  if (window.__zqSkinInstalled) {
    try { if (typeof window.zqSkinApply === 'function') window.zqSkinApply(); } catch (e) { /* next pass */ }
    return;
  }
  window.__zqSkinInstalled = true;

  /*@ZQ_TABLE@*/
  var T = ZQ_PROVIDER;

  /*@ZQ_TAGGING@*/

  // ------------------------------------------------------------------ labels

  var LABELS = {
    id: {
      thought: 'Proses berpikir', ibarah: 'Ibarah', copy: 'Salin jawaban', copied: 'Tersalin', copyFailed: 'Gagal menyalin',
      disclaimer: 'Zarqelin AI bisa salah, maka verifikasi ulang jawabannya.',
      stages: ['Mencari ibarah di kitab…', 'Membaca rujukan…', 'Menimbang pendapat dalam mazhab…', 'Menyusun jawaban…']
    },
    en: {
      thought: 'Reasoning', ibarah: 'Passage', copy: 'Copy answer', copied: 'Copied', copyFailed: 'Could not copy',
      disclaimer: 'Zarqelin AI can be wrong, so please verify its answers.',
      stages: ['Looking for the passage in the books…', 'Reading the references…', 'Weighing the views within the school…', 'Writing the answer…']
    },
    ar: {
      thought: 'مسار التفكير', ibarah: 'عبارة', copy: 'نسخ الجواب', copied: 'تم النسخ', copyFailed: 'تعذّر النسخ',
      disclaimer: 'قد يخطئ Zarqelin AI، فتحقّق من الإجابات.',
      stages: ['جارٍ البحث عن العبارة في الكتب…', 'قراءة المراجع…', 'الموازنة بين الأقوال في المذهب…', 'صياغة الجواب…']
    }
  };
  function has(table, key) { return typeof key === 'string' && Object.prototype.hasOwnProperty.call(table, key); }
  // Within one pass the language is read once. Only zqSetLang stores it, so
  // the stored choice is read again only when the application's global moved.
  var passLang = null;
  var storedLang = { read: false, from: undefined, value: null };
  function lang() {
    if (passLang) return passLang;
    if (!storedLang.read || storedLang.from !== window._zqLang) {
      var stored = null;
      try { stored = window.sessionStorage.getItem('zq_lang'); } catch (e) { /* storage off */ }
      storedLang = { read: true, from: window._zqLang, value: stored };
    }
    if (has(LABELS, storedLang.value)) return storedLang.value;
    if (has(LABELS, window._zqLang)) return window._zqLang;
    return 'id';
  }
  function labels() { return LABELS[lang()]; }
  // The labels as the style's quoted values, made once per language.
  var quotedLabels = {};
  function quoted() {
    var code = lang();
    if (!quotedLabels[code]) {
      var l = LABELS[code];
      quotedLabels[code] = {
        disclaimer: JSON.stringify(l.disclaimer), thought: JSON.stringify(l.thought), ibarah: JSON.stringify(l.ibarah),
        stages: l.stages.map(function (t) { return JSON.stringify(t); })
      };
    }
    return quotedLabels[code];
  }

  // ------------------------------------------------------------------- icons

  function svg(width, body) {
    var markup = '<svg xmlns="http://www.w3.org/2000/svg" width="' + width + '" height="24" viewBox="0 0 ' + width +
      ' 24" fill="none" stroke="#000" stroke-linecap="round" stroke-linejoin="round">' + body + '</svg>';
    return 'url("data:image/svg+xml;charset=utf-8,' + encodeURIComponent(markup) + '")';
  }
  var ARCHES = ['M3 22V11.5C3 7.5 7.5 3 12 2c4.5 1 9 5.5 9 9.5V22', 'M6.5 22V13c0-2.7 2.9-5.6 5.5-6.4 2.6.8 5.5 3.7 5.5 6.4v9',
    'M10 22v-6c0-1.4 1-3 2-3.5 1 .5 2 2.1 2 3.5v6'];
  function archFrame(frame) {
    var out = '<g transform="translate(' + frame * 24 + ' 0)" stroke-width="1.7">';
    ARCHES.forEach(function (d, i) {
      var opacity = frame === 3 ? 0.9 : (i === frame ? 1 : 0.22);
      out += '<path d="' + d + '" stroke-opacity="' + opacity + '"/>';
    });
    return out + '</g>';
  }
  if (!window.__zqIcons) {
    window.__zqIcons = {
      arch: svg(96, archFrame(0) + archFrame(1) + archFrame(2) + archFrame(3)),
      send: svg(24, '<g stroke-width="2"><path d="M12 19.5V8"/><path d="M6.5 12.5C8.8 11 10.8 8.6 12 5.5c1.2 3.1 3.2 5.5 5.5 7"/></g>'),
      copy: svg(24, '<g stroke-width="1.8"><rect x="9" y="9" width="11" height="11" rx="2.5"/><path d="M5 15V6.5A2.5 2.5 0 0 1 7.5 4H15"/></g>'),
      check: svg(24, '<path stroke-width="2.1" d="M5 13l4.5 4.5L19 7.5"/>')
    };
  }
  var ICONS = window.__zqIcons;

  // -------------------------------------------------------------- style sheet

  var DARK = ['html[data-theme="dark"]', 'html.dark-theme', 'html.dark'];
  function dark(selector) {
    return DARK.map(function (root) {
      return selector.split(',').map(function (s) { return root + ' ' + s.trim(); }).join(', ');
    }).join(', ');
  }
  function rule(selector, body) { return selector + '{' + body + '}'; }
  var A = '.to-user-message-card-content';
  var Q = '.from-user-message-card-content';
  var LIGHT = {
    '--zq-canvas': '#F6F6F6', '--zq-surface': '#FFFFFF', '--zq-subtle': '#EDEDED', '--zq-ink': '#171717',
    '--zq-muted': '#606060', '--zq-faint': '#6B6B6B', '--zq-line': '#DADADA', '--zq-line-soft': '#EBEBEB',
    '--zq-line-strong': '#767676', '--zq-on-ink': '#FFFFFF', '--zq-shadow': 'rgba(0,0,0,0.05)',
    '--zq-hover-tint': 'rgba(23,23,23,0.06)', '--zq-selection-bg': 'rgba(23,23,23,0.14)',
    '--zq-focus-border': 'rgba(23,23,23,0.63)', '--zq-table-head': 'rgba(23,23,23,0.06)'
  };
  var DARK_TOKENS = {
    '--zq-canvas': '#151515', '--zq-surface': '#292929', '--zq-subtle': '#353535', '--zq-ink': '#F5F5F5',
    '--zq-muted': '#B8B8B8', '--zq-faint': '#9A9A9A', '--zq-line': '#454545', '--zq-line-soft': '#2D2D2D',
    '--zq-line-strong': '#808080', '--zq-on-ink': '#171717', '--zq-shadow': 'rgba(0,0,0,0.20)',
    '--zq-hover-tint': 'rgba(245,245,245,0.08)', '--zq-selection-bg': 'rgba(245,245,245,0.22)',
    '--zq-focus-border': 'rgba(245,245,245,0.63)', '--zq-table-head': 'rgba(245,245,245,0.07)'
  };
  function declarations(map, important) {
    return Object.keys(map).map(function (k) { return k + ':' + map[k] + (important ? ' !important' : '') + ';'; }).join('');
  }
  function providerProperties() {
    var out = '';
    Object.keys(T.customProperties).forEach(function (token) {
      T.customProperties[token].forEach(function (prop) { out += prop + ':var(' + token + ') !important;'; });
    });
    return out;
  }

  var SANS = '"ZQ Outfit", "ZQ Scheherazade", "Outfit", "Inter", "SF Pro Text", -apple-system, system-ui, "Segoe UI", sans-serif';
  var ARABIC = '"ZQ Scheherazade", "Scheherazade New", "Geeza Pro", "Noto Naskh Arabic", "Amiri", serif';
  var BASE = 'var(--zq-font-size, 15px)';
  var storagePlanLink = T.hosts.storagePlan ? 'a[href*="' + T.hosts.storagePlan + '"]' : 'a[href^="zq-none:"]';
  var workspaceLink = T.hosts.workspace ? 'a[href*="' + T.hosts.workspace + '"]' : 'a[href^="zq-none:"]';

  var styleText = [
    // The tokens live on the body; the root element has them too so that the
    // page canvas behind the body takes them.
    rule(':root, body', declarations(LIGHT) + '--zq-sans:' + SANS + ';--zq-arabic:' + ARABIC + ';' + providerProperties()),
    rule(DARK.join(', ') + ', ' + dark('body'), declarations(DARK_TOKENS, true)),
    rule(':root, :root > body', 'background:var(--zq-canvas) !important;color:var(--zq-ink) !important;'),
    rule('body, textarea, button, input, select', 'font-family:var(--zq-sans) !important;'),
    rule('::selection', 'background:var(--zq-selection-bg) !important;'),
    rule('::-webkit-scrollbar', 'width:8px !important;height:8px !important;'),
    rule('::-webkit-scrollbar-thumb', 'background:var(--zq-line) !important;border-radius:8px !important;'),
    rule('::-webkit-scrollbar-track', 'background:transparent !important;'),
    // reading column
    rule('.chat-message-pair, chat-turn, app-chat-turn, chat-message.chat-message, .to-user-container, .from-user-container',
      'max-width:720px !important;margin-left:auto !important;margin-right:auto !important;padding-left:16px !important;' +
      'padding-right:16px !important;box-sizing:border-box !important;'),
    rule('.chat-message-pair .to-user-container, .chat-message-pair .from-user-container', 'padding-left:0 !important;padding-right:0 !important;'),
    // questions
    rule('.from-user-container', 'display:flex !important;justify-content:flex-end !important;'),
    rule(Q, 'background:var(--zq-subtle) !important;border:0.8px solid var(--zq-line) !important;border-radius:24px !important;' +
      'border-end-end-radius:8px !important;' +
      'max-width:min(82%, 580px) !important;padding:12px 16px !important;box-shadow:none !important;color:var(--zq-ink) !important;' +
      'font-size:' + BASE + ' !important;line-height:1.65 !important;'),
    // answers
    rule(A, 'background:transparent !important;border:0 !important;box-shadow:none !important;color:var(--zq-ink) !important;' +
      'font-family:var(--zq-sans) !important;font-size:' + BASE + ' !important;line-height:1.7 !important;padding:0 !important;'),
    rule(A + ' b, ' + A + ' strong', 'font-weight:600 !important;'),
    rule(A + ' h1, ' + A + ' h2, ' + A + ' h3, ' + A + ' h4', 'font-family:var(--zq-sans) !important;font-weight:600 !important;color:var(--zq-ink) !important;'),
    rule(A + ' h1', 'font-size:calc(' + BASE + ' * 1.24) !important;'),
    rule(A + ' h2', 'font-size:calc(' + BASE + ' * 1.16) !important;'),
    rule(A + ' h3, ' + A + ' h4', 'font-size:calc(' + BASE + ' * 1.08) !important;'),
    rule(A + ' a', 'color:var(--zq-ink) !important;text-decoration:underline !important;text-decoration-color:var(--zq-line-strong) !important;' +
      'text-underline-offset:3px !important;'),
    rule(A + ' ul, ' + A + ' ol', 'padding-inline-start:22px !important;margin:10px 0 !important;'),
    rule(A + ' li', 'margin:0 0 8px 0 !important;'),
    rule(A + ' li::marker', 'color:var(--zq-faint) !important;'),
    rule(A + ' ul ul > li', 'list-style-type:"–  " !important;'),
    // direction of cards and blocks
    rule('.zq-dir-rtl', 'direction:rtl !important;text-align:right !important;font-family:var(--zq-arabic) !important;line-height:1.92 !important;' +
      'letter-spacing:0 !important;font-synthesis:none !important;'),
    rule('.zq-dir-ltr', 'direction:ltr !important;text-align:left !important;font-family:var(--zq-sans) !important;'),
    rule('.zq-dir-rtl p, .zq-dir-rtl li, .zq-dir-rtl h1, .zq-dir-rtl h2, .zq-dir-rtl h3, .zq-dir-rtl h4',
      'font-family:var(--zq-arabic) !important;letter-spacing:0 !important;'),
    rule('.zq-rtl-block', 'direction:rtl !important;text-align:right !important;font-family:var(--zq-arabic) !important;' +
      'font-size:' + BASE + ' !important;line-height:1.92 !important;'),
    rule('.zq-ltr-block', 'direction:ltr !important;text-align:left !important;'),
    rule('.zq-dir-rtl ul, .zq-dir-rtl ol', 'direction:rtl !important;'),
    rule('.zq-dir-ltr ul, .zq-dir-ltr ol', 'direction:ltr !important;'),
    // ibarah
    rule('.zq-ibarah', 'display:block !important;background:var(--zq-subtle) !important;border-radius:10px !important;' +
      'border-inline-start:2.5px solid var(--zq-line-strong) !important;padding:12px 16px !important;margin:10px 0 6px 0 !important;' +
      'direction:rtl !important;text-align:right !important;font-family:var(--zq-arabic) !important;font-size:' + BASE + ' !important;' +
      'line-height:1.92 !important;unicode-bidi:isolate !important;'),
    rule('.zq-ibarah-trans', 'display:block !important;direction:ltr !important;text-align:left !important;font-family:var(--zq-sans) !important;' +
      'font-size:' + BASE + ' !important;line-height:1.7 !important;margin:6px 0 12px 0 !important;'),
    rule('.zq-ibarah-item', 'list-style:none !important;margin-inline-start:-18px !important;'),
    rule('.zq-ibarah-item::marker', 'content:"" !important;'),
    // video links
    rule('.zq-yt-link', 'direction:ltr !important;unicode-bidi:isolate !important;display:inline-block !important;' +
      'font-family:var(--zq-sans) !important;font-size:calc(' + BASE + ' * 0.92) !important;text-decoration:underline !important;' +
      'word-break:break-all !important;overflow-wrap:anywhere !important;'),
    // section labels and answer modes
    rule('p.zq-section', 'margin-top:28px !important;padding-top:16px !important;border-top:1px solid var(--zq-line-soft) !important;'),
    rule('p.zq-section > b:first-child, p.zq-section > strong:first-child', 'display:block !important;font-size:11px !important;' +
      'font-weight:600 !important;letter-spacing:0.14em !important;text-transform:uppercase !important;color:var(--zq-muted) !important;'),
    rule('p.zq-section > b:first-child + *, p.zq-section > strong:first-child + *, .zq-gap', 'display:none !important;'),
    rule('.zq-mode', 'display:inline-block !important;background:var(--zq-subtle) !important;border-radius:999px !important;' +
      'padding:4px 12px !important;font-size:0 !important;line-height:0 !important;'),
    rule('.zq-mode > *', 'display:none !important;'),
    rule('.zq-mode::after', 'content:attr(data-zq-mode) !important;font-family:var(--zq-sans) !important;font-size:12px !important;' +
      'font-weight:600 !important;line-height:1.6 !important;color:var(--zq-muted) !important;'),
    // tables
    rule(A + ' .table-container, ' + A + ' .table-wrapper, ' + A + ' .table-block', 'overflow-x:auto !important;border:1px solid var(--zq-line) !important;' +
      'width:fit-content !important;max-width:100% !important;box-sizing:border-box !important;' +
      'border-radius:16px !important;margin:18px 0 22px 0 !important;'),
    rule(A + ' table', 'border-collapse:collapse !important;border:0 !important;'),
    rule(A + ' td, ' + A + ' th', 'text-align:start !important;padding:10px !important;min-width:72px !important;max-width:260px !important;' +
      'white-space:normal !important;overflow-wrap:break-word !important;border:0 !important;border-bottom:1px solid var(--zq-line-soft) !important;' +
      'vertical-align:top !important;'),
    rule(A + ' th', 'max-width:240px !important;background:var(--zq-table-head) !important;border-bottom:1px solid var(--zq-line) !important;' +
      'font-weight:600 !important;'),
    rule(A + ' td + td, ' + A + ' th + th', 'border-inline-start:1px solid var(--zq-line-soft) !important;'),
    rule(A + ' table[dir="rtl"], ' + A + ' table[dir="rtl"] td, ' + A + ' table[dir="rtl"] th', 'direction:rtl !important;'),
    // citation marks
    rule(A + ' .citation-marker, ' + A + ' button.citation-marker', 'background:var(--zq-subtle) !important;color:var(--zq-muted) !important;' +
      'border:1px solid var(--zq-line) !important;border-radius:999px !important;box-shadow:none !important;'),
    // reasoning
    rule('.thinking-chain mat-icon, .thinking-chain .mat-icon', 'display:none !important;'),
    rule('.thinking-chain .thinking-header', 'display:flex !important;align-items:center !important;gap:8px !important;'),
    rule('.thinking-chain .thinking-header::before', 'content:"" !important;width:20px !important;height:20px !important;flex:0 0 20px !important;' +
      'background:var(--zq-muted) !important;-webkit-mask:var(--zq-arch-sprite) 0 0 / 80px 20px no-repeat !important;'),
    rule('.thinking-chain.zq-thinking .thinking-header::before', 'background:var(--zq-ink) !important;animation:zq-arch 1.5s steps(1, end) infinite !important;'),
    '@keyframes zq-arch{0%{-webkit-mask-position:0 0;}33.33%{-webkit-mask-position:-20px 0;}66.66%{-webkit-mask-position:-40px 0;}100%{-webkit-mask-position:-40px 0;}}',
    rule('.thinking-chain .thinking-title', 'font-size:0 !important;'),
    rule('.thinking-chain .thinking-title::after', 'content:var(--zq-label-thought) !important;font-size:13px !important;color:var(--zq-muted) !important;'),
    rule('.thinking-chain.zq-thinking .thinking-title::after', 'content:var(--zq-label-thinking) !important;font-style:italic !important;color:var(--zq-ink) !important;'),
    // hidden prompts and decorations
    rule(T.outsideContent(['.date-separator', '.selection-count', '.chat-top-fade', '.chat-bottom-fade', storagePlanLink, workspaceLink,
      '[class*="upgrade-button"]', '[class*="upsell-button"]']) + ', .zq-hide-upgrade', 'display:none !important;'),
    // the provider's limit banner
    rule('.zq-limit-banner', 'background:var(--zq-surface) !important;border:1px solid var(--zq-line) !important;border-radius:16px !important;' +
      'box-shadow:none !important;color:var(--zq-ink) !important;font-family:var(--zq-sans) !important;font-size:13.5px !important;' +
      'line-height:1.6 !important;padding:14px 16px !important;max-width:720px !important;margin-left:auto !important;margin-right:auto !important;'),
    rule('.zq-limit-banner button, .zq-limit-banner a', 'display:none !important;'),
    rule('html.zq-native-limit-active .zq-limit-banner, html.zq-native-limit-active omnibar, html.zq-native-limit-active .zq-chat-composer-path',
      'display:none !important;'),
    rule('html.zq-native-limit-active .zq-chat-transcript', 'padding-bottom:148px !important;'),
    // composer
    rule('.zq-chat-composer .input-group, omnibar .chat-input-container', 'background:var(--zq-surface) !important;border:1.2px solid var(--zq-line) !important;' +
      'border-radius:24px !important;box-shadow:0 2px 10px var(--zq-shadow) !important;padding:6px 14px !important;'),
    rule('.zq-chat-composer .input-group:focus-within, omnibar .chat-input-container:focus-within', 'border-color:var(--zq-focus-border) !important;'),
    rule('.zq-chat-composer textarea, omnibar textarea', 'font-family:var(--zq-sans) !important;font-size:14px !important;color:var(--zq-ink) !important;' +
      'background:transparent !important;'),
    rule('.zq-chat-composer-path, omnibar', 'background:transparent !important;border:0 !important;box-shadow:none !important;'),
    rule('omnibar', 'padding-top:10px !important;'),
    rule('.zq-chat-composer-path::before, .zq-chat-composer-path::after, omnibar::before, omnibar::after', 'display:none !important;'),
    rule('button.send-button, omnibar button[type="submit"]', 'width:36px !important;height:36px !important;border-radius:50% !important;' +
      'background:var(--zq-ink) !important;border:0 !important;position:relative !important;color:transparent !important;transition:transform .12s ease !important;'),
    rule('button.send-button > *, omnibar button[type="submit"] > *', 'opacity:0 !important;'),
    rule('button.send-button::after, omnibar button[type="submit"]::after', 'content:"" !important;position:absolute !important;left:8px !important;top:8px !important;' +
      'width:20px !important;height:20px !important;background:var(--zq-on-ink) !important;-webkit-mask:var(--zq-send-icon) center / 20px 20px no-repeat !important;'),
    rule('button.send-button:active, omnibar button[type="submit"]:active', 'transform:scale(0.92) !important;'),
    rule('button.send-button:disabled, omnibar button[type="submit"]:disabled', 'background:var(--zq-subtle) !important;box-shadow:inset 0 0 0 1px var(--zq-line) !important;'),
    rule('button.send-button:disabled::after, omnibar button[type="submit"]:disabled::after', 'background:var(--zq-faint) !important;'),
    rule('body.zq-generating button.send-button, body.zq-generating omnibar button[type="submit"]', 'background:var(--zq-ink) !important;box-shadow:none !important;'),
    rule('body.zq-generating button.send-button::after, body.zq-generating omnibar button[type="submit"]::after', 'left:12px !important;top:12px !important;' +
      'width:12px !important;height:12px !important;border-radius:3.5px !important;-webkit-mask:none !important;background:var(--zq-on-ink) !important;'),
    // the application's own disclaimer under the composer
    rule('.zq-chat-composer::after', 'content:var(--zq-label-disclaimer) !important;display:block !important;text-align:center !important;' +
      'font-family:var(--zq-sans) !important;font-size:11px !important;color:var(--zq-faint) !important;margin-top:8px !important;'),
    rule('html.zq-native-limit-active .zq-chat-composer::after', 'content:none !important;'),
    // jump to the newest answer
    rule(T.jumpToBottom, 'width:36px !important;height:36px !important;border-radius:50% !important;background:var(--zq-surface) !important;' +
      'border:1px solid var(--zq-line) !important;box-shadow:0 2px 10px var(--zq-shadow) !important;margin-bottom:10px !important;'),
    // the skin's copy button
    rule('.zq-answer-actions', 'display:flex !important;margin-top:6px !important;'),
    rule('.zq-copy-answer', 'width:32px !important;height:32px !important;border-radius:50% !important;display:inline-flex !important;' +
      'align-items:center !important;justify-content:center !important;cursor:pointer !important;color:var(--zq-muted) !important;outline:none !important;'),
    rule('.zq-copy-answer::before', 'content:"" !important;width:16px !important;height:16px !important;background:currentColor !important;' +
      '-webkit-mask:var(--zq-copy-icon) center / 16px 16px no-repeat !important;'),
    rule('.zq-copy-answer:hover, .zq-copy-answer:focus-visible', 'background:var(--zq-subtle) !important;color:var(--zq-ink) !important;'),
    rule('.zq-copy-answer.zq-copied', 'color:var(--zq-ink) !important;'),
    rule('.zq-copy-answer.zq-copied::before', '-webkit-mask-image:var(--zq-check-icon) !important;'),
    // the provider's dialogs
    rule('mat-dialog-container .mat-mdc-dialog-surface, .mat-mdc-dialog-container .mat-mdc-dialog-surface, .mat-mdc-dialog-surface',
      'background:var(--zq-surface) !important;border-radius:28px !important;box-shadow:0 12px 40px var(--zq-shadow) !important;color:var(--zq-ink) !important;'),
    rule('.mat-mdc-unelevated-button, .mdc-button--unelevated, .mat-mdc-dialog-actions .mat-primary, .save-container button',
      'background:var(--zq-ink) !important;color:var(--zq-on-ink) !important;border-radius:999px !important;'),
    rule('.mat-mdc-dialog-actions .mat-mdc-button:not(.mat-primary), .mat-mdc-button.mat-unthemed', 'color:var(--zq-ink) !important;'),
    // transitions
    '::view-transition-old(root), ::view-transition-new(root){animation-duration:420ms;animation-timing-function:cubic-bezier(.22,.61,.36,1);}',
    rule('html.zq-theme-fade *:not(img):not(video):not(canvas):not(svg):not(svg *), html.zq-theme-fade',
      'transition:background-color .45s ease, color .45s ease, border-color .45s ease, fill .45s ease, stroke .45s ease, box-shadow .45s ease !important;'),
    rule('html.zq-opening-language .cdk-overlay-container, html.zq-stopping .cdk-overlay-container', 'opacity:0 !important;pointer-events:none !important;')
  ].join('\n');

  var styleElement = null;
  function writeStyle(trustWritten) {
    if (trustWritten && styleElement && styleElement.isConnected) return;
    var style = document.getElementById('zq-skin');
    if (!style) {
      style = document.createElement('style');
      style.id = 'zq-skin';
      (document.head || document.documentElement).appendChild(style);
    }
    if (style.textContent !== styleText) style.textContent = styleText;
    styleElement = style;
  }

  // A custom property of the root restyles the whole page, so it is written
  // only when it changes. The engine may read a value back in another form,
  // so what it reads back is remembered too.
  // Reading the values back serializes the long icon images, so they are
  // read back only after the root's style attribute changed.
  var writtenProps = {};
  var rootStyleTouched = true;
  var rootStyleWatch = null;
  function watchRootStyle() {
    var root = document.documentElement;
    if (rootStyleWatch && rootStyleWatch.root === root) return;
    if (rootStyleWatch) rootStyleWatch.observer.disconnect();
    var observer = new MutationObserver(function () { rootStyleTouched = true; });
    observer.observe(root, { attributes: true, attributeFilter: ['style'] });
    rootStyleWatch = { root: root, observer: observer };
    rootStyleTouched = true;
  }
  // Changes of the root's style since the last look count as touching it.
  function noteRootStyle() {
    if (rootStyleWatch && rootStyleWatch.observer.takeRecords().length) rootStyleTouched = true;
  }
  function setRootProperty(name, value) {
    var style = document.documentElement.style;
    var known = writtenProps[name];
    if (known && known.value === value && (!rootStyleTouched || style.getPropertyValue(name) === known.read)) return;
    style.setProperty(name, value);
    writtenProps[name] = { value: value, read: style.getPropertyValue(name) };
    // Only changes made by others call for reading the values back.
    if (rootStyleWatch) rootStyleWatch.observer.takeRecords();
  }

  var stageIndex = -1;
  // The language the labels were last written in: while nobody touched the
  // root's style since, they all stand.
  var labelsWritten = null;
  function writeLabels() {
    watchRootStyle();
    noteRootStyle();
    if (!rootStyleTouched && labelsWritten === lang()) return;
    var l = quoted();
    setRootProperty('--zq-label-disclaimer', l.disclaimer);
    setRootProperty('--zq-label-thought', l.thought);
    setRootProperty('--zq-label-ibarah', l.ibarah);
    if (stageIndex < 0) setRootProperty('--zq-label-thinking', l.stages[0]);
    setRootProperty('--zq-copy-icon', ICONS.copy);
    setRootProperty('--zq-check-icon', ICONS.check);
    setRootProperty('--zq-send-icon', ICONS.send);
    setRootProperty('--zq-arch-sprite', ICONS.arch);
    rootStyleTouched = false;
    labelsWritten = lang();
  }

  // ------------------------------------------------------------ answer pass

  function setClass(el, name, on) { if (el && el.classList.contains(name) !== on) el.classList.toggle(name, on); }
  function qsa(root, selector) {
    try { return Array.prototype.slice.call((root || document).querySelectorAll(selector)); } catch (e) { return []; }
  }
  // Shown as far as styles go; reads styles only, never the layout.
  function shownByStyle(el) {
    if (!el || !el.isConnected) return false;
    if (window.getComputedStyle(el).visibility === 'hidden') return false;
    for (var n = el; n && n.nodeType === 1; n = n.parentElement)
      if (window.getComputedStyle(n).display === 'none') return false;
    return true;
  }

  var STOP_ICONS = ['stop', 'stop_circle', 'stop_circle_outlined', 'square', 'stop_fill'];
  var STOP_LABEL = /stop|hentikan|berhenti|إيقاف|detener|arrêter|stopp/i;
  function isStopButton(button) {
    if (!button || !button.getAttribute) return false;
    var icon = button.querySelector(T.icon);
    var name = icon ? String(icon.getAttribute('data-mat-icon-name') || icon.getAttribute('fonticon') || icon.textContent || '').trim().toLowerCase() : '';
    if (STOP_ICONS.indexOf(name) >= 0) return true;
    return STOP_LABEL.test(button.getAttribute('aria-label') || '');
  }
  window.__zqIsStopButton = isStopButton;

  function copyLabelFor(button) {
    var l = labels();
    if (button.__zqResult === true) return l.copied;
    if (button.__zqResult === false) return l.copyFailed;
    return l.copy;
  }

  // A row is a copy of a prepared one already labelled in the page's
  // language; the buttons' keys and results are handled on the document.
  var copyRowTemplates = {};
  function makeCopyRow() {
    var code = lang();
    if (!copyRowTemplates[code]) {
      var template = document.createElement('div');
      template.className = 'zq-answer-actions';
      var model = document.createElement('div');
      model.className = 'zq-copy-answer';
      model.setAttribute('role', 'button');
      model.setAttribute('tabindex', '0');
      template.appendChild(model);
      refreshCopyLabel(model);
      copyRowTemplates[code] = template;
    }
    return copyRowTemplates[code].cloneNode(true);
  }
  function copyButtonOf(e) {
    var target = e.target;
    return target && target.nodeType === 1 && target.classList.contains('zq-copy-answer') ? target : null;
  }
  document.addEventListener('keydown', function (e) {
    var button = copyButtonOf(e);
    if (button && (e.key === 'Enter' || e.key === ' ')) {
      e.preventDefault();
      button.click();
    }
  }, true);
  document.addEventListener('zq-copy-result', function (e) {
    var button = copyButtonOf(e);
    if (!button) return;
    var ok = e.detail === true;
    button.__zqResult = ok;
    setClass(button, 'zq-copied', ok);
    refreshCopyLabel(button);
    clearTimeout(button.__zqResultTimer);
    button.__zqResultTimer = setTimeout(function () {
      button.__zqResult = undefined;
      setClass(button, 'zq-copied', false);
      refreshCopyLabel(button);
    }, 1800);
  }, true);
  function refreshCopyLabel(button) {
    var text = copyLabelFor(button);
    if (button.getAttribute('title') !== text) button.setAttribute('title', text);
    if (button.getAttribute('data-zq-label') !== text) button.setAttribute('data-zq-label', text);
    if (button.getAttribute('aria-label') !== text) button.setAttribute('aria-label', text);
  }

  // The copy button sits at the start of its answer, in the answer's
  // direction: a new row is turned before it goes in.
  function copyButtons(containers) {
    containers.forEach(function (container) {
      var finished = !!container.querySelector(T.finishedMark);
      var row = null;
      for (var c = container.lastElementChild; c; c = c.previousElementSibling)
        if (c.classList.contains('zq-answer-actions')) { row = c; break; }
      if (!finished) {
        if (row) container.removeChild(row);
        return;
      }
      var card = container.querySelector(T.answerCard);
      var dir = card ? card.getAttribute('dir') : null;
      if (!row) {
        row = makeCopyRow();
        if (dir) row.setAttribute('dir', dir);
        container.appendChild(row);
        return;
      }
      if (row.firstElementChild) refreshCopyLabel(row.firstElementChild);
      if (dir && row.getAttribute('dir') !== dir) row.setAttribute('dir', dir);
    });
  }

  var composerCache = null;
  function composerButtons() {
    if (!composerCache || !composerCache.isConnected) composerCache = document.querySelector(T.composerBar) || document.querySelector(T.composer);
    var buttons = composerCache ? qsa(composerCache, 'button') : [];
    return buttons;
  }

  // Thinking chains marked as thinking, and whether a composer button is a
  // stop button. A pass over a few answers only looks at their chains; the
  // composer is looked at again only when something outside the answers
  // changed, so an answer being written costs no page-wide search.
  var thinking = [];
  var thinkingNow = false;
  var stopShown = false;
  // Plain loops: the pass runs seldom, so its code is not optimized and
  // every helper call and copied list costs.
  function markChains(list) {
    for (var i = 0; i < list.length; i += 1) {
      var chain = list[i];
      var on = chain.querySelector('.is-loading') !== null;
      setClass(chain, 'zq-thinking', on);
      var at = thinking.indexOf(chain);
      if (on && at < 0) thinking.push(chain);
      else if (!on && at >= 0) thinking.splice(at, 1);
    }
  }
  function tagAnswers(scope) {
    var containers = scope ? scope.containers : qsa(document, T.answerContainer);
    if (scope) {
      for (var c = 0; c < containers.length; c += 1) markChains(containers[c].querySelectorAll(T.thinkingChain));
    } else {
      thinking = [];
      markChains(qsa(document, T.thinkingChain));
    }
    var still = [];
    for (var t = 0; t < thinking.length; t += 1)
      if (thinking[t].isConnected && thinking[t].classList.contains('zq-thinking')) still.push(thinking[t]);
    thinking = still;
    thinkingNow = thinking.length > 0;
    if (!scope || scope.chrome) stopShown = composerButtons().some(function (b) { return isStopButton(b) && shownByStyle(b); });
    if (document.body) setClass(document.body, 'zq-generating', thinkingNow || stopShown);
    var questions = null;
    try {
      zqTagging.tag(T, containers, scope ? scope.questions : qsa(document, T.questionCard), function () {
        if (!questions) questions = qsa(document, T.questionCard);
        return questions;
      });
    } finally {
      copyButtons(containers);
    }
  }

  // ------------------------------------------------------------- limit state

  var UPGRADE_TEXT = /^(?:ترقية|الترقية|upgrade|upgrade now|tingkatkan|get pro|get plus|subscribe|berlangganan|اشترك|learn more|تعرّف على المزيد|pelajari lebih lanjut)$/i;
  var LIMIT_TEXT = /(?:تم الوصول إلى الحد|الحدّ?\s*الأقصى\s*لاستخدام|تم إيقاف المحادثة|ستتوفّر جميع الميزات بعد|ستتوفر جميع الميزات بعد|batas penggunaan|mencapai batas|obrolan dijeda|chat paused|reached (?:your |the )?(?:daily )?(?:ai |chat |usage )?limit|all features will be available)/i;
  var RESET_TIME = /(?:بعد|حتى|until|after|setelah|hingga)\s+([0-9٠-٩]{1,2}[:.][0-9٠-٩]{2}(?:\s*(?:AM|PM|am|pm|ص|م|WIB|WITA|WIT))?)/;

  function swallow(e) {
    e.preventDefault();
    e.stopPropagation();
  }
  function disableControl(el) {
    setClass(el, 'zq-hide-upgrade', true);
    if (el.hasAttribute('href')) el.removeAttribute('href');
    if (el.hasAttribute('target')) el.removeAttribute('target');
    if ('disabled' in el && !el.disabled) el.disabled = true;
    if (!el.__zqSwallow) {
      el.__zqSwallow = true;
      el.addEventListener('click', swallow, true);
    }
  }

  var bannerMarked = [];
  var lastLimitKey = null;
  function inContent(el) { return !!el.closest(T.conversationContent); }
  function holdsMessage(el) { return el.matches(T.guard) || !!el.querySelector(T.guard); }

  function tagLimitState() {
    var planHost = T.hosts.storagePlan;
    qsa(document, T.upgradeControls).forEach(function (el) {
      if (inContent(el)) return;
      var href = String(el.getAttribute('href') || '');
      var text = String(el.textContent || '').replace(/\s+/g, ' ').trim();
      var aria = String(el.getAttribute('aria-label') || '').trim();
      if ((planHost && href.indexOf(planHost) >= 0) || /\/upgrade|\/plus/.test(href) || UPGRADE_TEXT.test(text) || UPGRADE_TEXT.test(aria))
        disableControl(el);
    });
    var candidates = [];
    qsa(document, T.composerBar + ', ' + T.composerBar + ' *, .zq-chat-composer-path, .zq-chat-composer-path *, ' + T.limitCandidates)
      .forEach(function (el) { if (candidates.indexOf(el) < 0) candidates.push(el); });
    var limited = false;
    var reset = '';
    var banners = [];
    var input = document.querySelector('.zq-chat-composer textarea') || document.querySelector(T.inputs);
    candidates.forEach(function (candidate) {
      if (inContent(candidate) || holdsMessage(candidate)) return;
      var text = String(candidate.textContent || '');
      if (text.length > 340 || !LIMIT_TEXT.test(text)) return;
      limited = true;
      if (!reset) {
        var m = text.match(RESET_TIME);
        if (m) reset = m[1].trim();
      }
      var card = candidate;
      for (var up = 0; up < 4; up += 1) {
        var parent = card.parentElement;
        if (!parent || parent === document.body) break;
        if (parent.matches(T.composerBar + ', .zq-chat-composer-path, .zq-chat-transcript-path, .zq-chat-transcript')) break;
        if (holdsMessage(parent) || (input && parent.contains(input)) || String(parent.textContent || '').length > 360) break;
        card = parent;
      }
      if (input && card.contains(input)) return;
      if (banners.indexOf(card) < 0) banners.push(card);
    });
    banners.forEach(function (card) {
      setClass(card, 'zq-limit-banner', true);
      qsa(card, 'button, a').forEach(disableControl);
    });
    bannerMarked.forEach(function (old) { if (banners.indexOf(old) < 0) setClass(old, 'zq-limit-banner', false); });
    bannerMarked = banners;
    var root = document.documentElement;
    setClass(root, 'zq-chat-limited', limited);
    if (!limited) setClass(root, 'zq-native-limit-active', false);
    var key = limited ? '1|' + reset : '0';
    if (key !== lastLimitKey) {
      var b = window.zqBridge;
      if (b && typeof b.callHandler === 'function') {
        lastLimitKey = key;
        try { b.callHandler('zqChatLimitState', { limited: limited, resetTime: limited ? reset : '' }).catch(function () {}); } catch (e) { /* gone */ }
      }
    }
  }

  // -------------------------------------------------------------- stage text

  var stageStart = 0;
  function updateStage() {
    if (!thinkingNow) {
      stageStart = 0;
      if (stageIndex !== -1) {
        stageIndex = -1;
        noteRootStyle();
        setRootProperty('--zq-label-thinking', quoted().stages[0]);
      }
      return;
    }
    if (!stageStart) stageStart = Date.now();
    var index = Math.min(Math.floor((Date.now() - stageStart) / 3200), 3);
    stageIndex = index;
    noteRootStyle();
    setRootProperty('--zq-label-thinking', quoted().stages[index]);
  }

  // -------------------------------------------------------------------- pass

  function apply(scope) {
    if (!document.documentElement) return;
    passLang = null;
    passLang = lang();
    try {
      applyParts(scope);
    } finally {
      passLang = null;
      // The pass has seen the page after its own changes (the tagging looks
      // again at what it regrouped), so they call for no pass of their own.
      if (bodyObserver) bodyObserver.takeRecords();
    }
  }

  function applyParts(scope) {
    try { writeStyle(!!scope); writeLabels(); } catch (e) { /* next pass */ }
    try { tagAnswers(scope); } catch (e) { /* next pass */ }
    if (!scope || scope.chrome) {
      try { tagLimitState(); } catch (e) { /* next pass */ }
    }
    try { updateStage(); } catch (e) { /* next pass */ }
  }

  function paused() { return window._zqBackgroundPaused === true; }

  var fadeTimer = null;
  window.zqRun = function (fn) {
    if (typeof fn !== 'function') return;
    var reduce = window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
    if (reduce) {
      fn();
      return;
    }
    if (typeof document.startViewTransition === 'function') {
      document.startViewTransition(fn);
      return;
    }
    var root = document.documentElement;
    setClass(root, 'zq-theme-fade', true);
    try { fn(); } finally {
      clearTimeout(fadeTimer);
      fadeTimer = setTimeout(function () { setClass(root, 'zq-theme-fade', false); }, 520);
    }
  };

  window.zqSkinApply = function () { apply(null); };

  window.zqSetLang = function (code) {
    if (!has(LABELS, code)) return false;
    window._zqLang = code;
    try { window.sessionStorage.setItem('zq_lang', code); } catch (e) { /* storage off */ }
    storedLang = { read: false, from: undefined, value: null };
    apply(null);
    return true;
  };

  // --------------------------------------------------------- answer language

  function foldLabel(text) {
    return String(text || '').normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/\s+/g, ' ').trim().toLowerCase();
  }
  function press(el) {
    try { el.click(); } catch (e) { el.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true })); }
  }

  window.zqSetOutputLanguage = function (aliases) {
    return new Promise(function (resolve) {
      var root = document.documentElement;
      var done = false;
      var deadline = Date.now() + 15000;
      function finish(ok, reason) {
        if (done) return;
        done = true;
        setClass(root, 'zq-opening-language', false);
        resolve({ ok: ok, reason: reason });
      }
      function waitFor(find, reason, then) {
        (function poll() {
          if (done) return;
          var found = null;
          try { found = find(); } catch (e) { found = null; }
          if (found) { then(found); return; }
          if (Date.now() >= deadline) { finish(false, reason); return; }
          setTimeout(poll, 60);
        })();
      }
      var wanted = (Array.isArray(aliases) ? aliases : []).map(function (a) { return foldLabel(a); }).filter(Boolean);
      if (!wanted.length || typeof window.zqOpenLanguageSettings !== 'function') {
        finish(false, 'unsupported');
        return;
      }
      setClass(root, 'zq-opening-language', true);
      var opened = false;
      try { opened = window.zqOpenLanguageSettings(true) === true; } catch (e) { opened = false; }
      if (!opened) {
        finish(false, 'menu');
        return;
      }
      waitFor(function () { return document.querySelector(T.languageSelect); }, 'dialog', function (select) {
        var trigger = select.querySelector('.mat-mdc-select-trigger') || select;
        press(trigger);
        waitFor(function () {
          var options = qsa(document, T.selectOptions);
          return options.length ? options : null;
        }, 'options', function (options) {
          var choice = null;
          for (var i = 0; i < wanted.length && !choice; i += 1) {
            for (var j = 0; j < options.length; j += 1) {
              if (foldLabel(options[j].textContent) === wanted[i]) { choice = options[j]; break; }
            }
            if (!choice) {
              for (var k = 0; k < options.length; k += 1) {
                if (foldLabel(options[k].textContent).indexOf(wanted[i]) === 0) { choice = options[k]; break; }
              }
            }
          }
          if (!choice) {
            var dialog = document.querySelector(T.settingsDialog);
            var close = dialog && (dialog.closest('mat-dialog-container, .mat-mdc-dialog-container, [role="dialog"]') || dialog).querySelector(T.closeButton);
            if (close) press(close);
            finish(false, 'option');
            return;
          }
          press(choice);
          waitFor(function () { return document.querySelector(T.saveButton); }, 'save-button', function (save) {
            setTimeout(function () {
              if (done) return;
              press(save);
              waitFor(function () { return document.querySelector(T.settingsDialog) ? null : true; }, 'save', function () {
                window.zqRun(function () { apply(null); });
                finish(true, '');
              });
            }, 120);
          });
        });
      });
    });
  };

  // ---------------------------------------------------------------- observer

  var pending = null;
  var scope = null;
  var lastScroll = 0;
  window.addEventListener('scroll', function () { lastScroll = Date.now(); }, true);

  function addAll(list, items) {
    for (var k = 0; k < items.length; k += 1) if (list.indexOf(items[k]) < 0) list.push(items[k]);
  }

  // Which cards a batch touched; anything outside the cards is the chrome.
  function noteMutations(records) {
    if (!scope) scope = { containers: [], questions: [], chrome: false };
    for (var i = 0; i < records.length; i += 1) {
      var target = records[i].target;
      var el = target.nodeType === 1 ? target : target.parentElement;
      if (!el) continue;
      var container = el.closest(T.answerContainer);
      if (container) {
        addAll(scope.containers, [container]);
        continue;
      }
      var question = el.closest(T.questionCard);
      if (question) {
        addAll(scope.questions, [question]);
        continue;
      }
      if (records[i].type !== 'childList') {
        scope.chrome = true;
        continue;
      }
      // Turns coming or going are not the chrome; anything else is.
      var changed = Array.prototype.slice.call(records[i].addedNodes).concat(Array.prototype.slice.call(records[i].removedNodes));
      for (var j = 0; j < changed.length; j += 1) {
        var node = changed[j];
        if (node.nodeType !== 1 || !(node.matches(T.guard) || node.querySelector(T.guard))) {
          if (node.nodeType === 1 || String(node.nodeValue || '').trim()) scope.chrome = true;
          continue;
        }
        if (!node.isConnected) continue;
        if (node.matches(T.answerContainer)) addAll(scope.containers, [node]);
        if (node.matches(T.questionCard)) addAll(scope.questions, [node]);
        addAll(scope.containers, qsa(node, T.answerContainer));
        addAll(scope.questions, qsa(node, T.questionCard));
      }
    }
  }

  function onMutations(records) {
    if (paused()) return;
    noteMutations(records);
    if (pending !== null) return;
    var delay = Date.now() - lastScroll < 250 ? 350 : 220;
    pending = setTimeout(function () {
      pending = null;
      if (paused()) return;
      var s = scope;
      scope = null;
      apply(s);
    }, delay);
  }

  var bodyObserver = null;
  function observe() {
    bodyObserver = new MutationObserver(onMutations);
    bodyObserver.observe(document.body, {
      childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ['aria-label', 'data-action', 'disabled', 'hidden']
    });
    apply(null);
  }

  /*@ZQ_DOM_WAITS@*/
  whenRoot(function () {
    apply(null);
    setInterval(function () {
      if (!paused()) {
        try { updateStage(); } catch (e) { /* next tick */ }
      }
    }, 700);
    whenBody(observe);
    if (document.readyState === 'loading')
      document.addEventListener('DOMContentLoaded', function () { if (!paused()) apply(null); });
  });
})();
