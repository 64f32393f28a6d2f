// The provider's notebook page as the page scripts know it: element families,
// hide lists, the provider's custom properties that the skin points at its
// tokens, and the hosts. Inlined into the controller and the skin parts, so
// each part stays self-contained. Keep every selector of the provider here.
var ZQ_PROVIDER = (function () {
  'use strict';
  function list(items) { return items.join(', '); }
  // Filled in by the application from its build settings.
  var hosts = /*@ZQ_HOSTS@*/{ notebook: [], storagePlan: '', workspace: '', accountManagement: '' };
  var accountLink = hosts.accountManagement ? 'a[href*="' + hosts.accountManagement + '"]' : 'a[href^="zq-none:"]';

  // Anything inside is conversation content: never hidden, pressed or changed.
  var guard = list([
    'chat-message', '.chat-message', '.model-message', '.user-message', '.from-user-container',
    '.to-user-container', '.from-user-message-card-content', '.to-user-message-card-content',
    '[role="article"]', '.rendered-markdown', 'app-chat-response', 'app-chat-query', 'app-chat-prompt',
    'app-chat-turn', 'chat-turn', '[data-message-author-role]'
  ]);

  // Chrome selectors are hidden only outside the conversation.
  function outsideGuard(selectors) {
    var out = [];
    for (var i = 0; i < selectors.length; i += 1)
      out.push(selectors[i] + ':not(' + guard.replace(/, /g, ' *, ') + ' *)');
    return out.join(',\n');
  }

  var content = ['.to-user-message-card-content', '.from-user-message-card-content', 'chat-message', '.rendered-markdown',
    '.thinking-chain', 'table'];
  // The selectors, limited to elements outside conversation content.
  function outsideContent(selectors) {
    var not = ':not(' + content.map(function (c) { return c + ' *'; }).join(', ') + ')';
    return selectors.map(function (sel) { return sel + not; }).join(', ');
  }

  return {
    hosts: hosts,
    outsideContent: outsideContent,
    // The video site: main domain (bare, www, m, music) and its short-link domain.
    video: { main: 'youtube.com', prefixes: ['www', 'm', 'music'], short: 'youtu.be' },

    answer: list([
      '.chat-message[data-sender="model"]', '.model-message', '.response-message', '.to-user-container',
      '.to-user-message', '.chat-message-pair .answer', '[data-message-author-role="assistant"]',
      'app-chat-response', 'app-chat-message', '.chat-response', '[role="article"]', 'app-chat-turn',
      'chat-turn', '[class*="model-turn" i]', '[class*="model-response" i]'
    ]),
    question: list([
      '.chat-message[data-sender="user"]', '.user-message', '.from-user', '.from-user-container',
      '.from-user-message-card-content', '.to-model-container', '[data-message-author-role="user"]',
      'app-chat-query', 'app-chat-prompt', '[class*="user-turn" i]', '[class*="user-query" i]',
      '[class*="user-prompt" i]'
    ]),
    guard: guard,
    answerCard: '.to-user-message-card-content',
    questionCard: '.from-user-message-card-content',
    answerContainer: '.to-user-container',
    answerBody: '.to-user-message-card-content, .message-text-content, .rendered-markdown',
    answerFallback: '.rendered-markdown, div[class*="response-container" i], [role="article"]',
    answerStrip: list([
      'button', '[role="button"]', 'thinking-chain-view', '.thinking-chain', '.message-actions',
      '.feedback-buttons', 'chat-actions', '.chat-actions', '.zq-answer-actions', '[class*="action" i]',
      '[class*="feedback" i]'
    ]),
    copyAnswerScope: list([
      '.chat-message', '.chat-response', 'app-chat-response', 'app-chat-message', '[role="article"]',
      '.to-user-container', 'div[class*="response"]', 'div[class*="message"]', 'mat-card', '.rendered-markdown'
    ]),
    finishedMark: 'chat-actions',
    thinkingChain: '.thinking-chain',
    conversationContent: list(content),

    transcript: list(['.message-list', '[role="log"]', '.chat-panel-content', '.chat-view', '.conversation-container']),
    scrollHosts: ['.zq-chat-transcript', '.chat-panel-content', '.chat-view', '.conversation-container',
      '.message-list', '[role="log"]', 'mat-sidenav-content', 'main'],
    inputs: 'textarea, [contenteditable=""], [contenteditable="true"], [role="textbox"]',
    textInputs: 'textarea, [contenteditable=""], [contenteditable="true"], [role="textbox"], input[type="text"], input:not([type])',
    inputHome: list([
      'app-chat-input', '.chat-input-container', 'form.chat-input-form', '.chat-input-area', '.query-box-container',
      'app-chat', 'app-chat-view', 'app-chat-panel', '.chat-panel', '.chat-view', '.chat-panel-content'
    ]),
    composer: list([
      'app-chat-input', '.chat-input-container', '.input-container', 'form.chat-input-form', '.chat-input-area',
      '.query-box-container'
    ]),
    composerBar: 'omnibar',
    chatPanel: '.chat-panel, app-chat-panel',
    liveSurface: list(['omnibar', 'app-chat-input', '.to-user-container', '.from-user-container', '.chat-message-pair', 'chat-message']),
    liveInputHome: list(['.query-box-container', '.chat-input-container', '.input-group', 'omnibar', 'app-chat-input']),
    composerInputGroup: '.input-group, .chat-input-container',
    sendButton: list([
      'button[aria-label*="send" i]', 'button[aria-label*="kirim" i]', '[data-action*="send"]', 'button.send-button',
      'form button[type="submit"]'
    ]),
    submitClick: list([
      'button[aria-label*="send" i]', 'button[aria-label*="kirim" i]', '.send-button', '.submit-button', 'form button'
    ]),
    stopButton: 'button[aria-label*="stop" i], button[aria-label*="hentikan" i], [data-action*="stop"]',
    composerButtons: 'omnibar button, app-chat-input button, .chat-input-container button, form.chat-input-form button, .query-box-container button',
    disclaimer: '.chat-panel-footer .disclaimer, .disclaimer, .chat-footer-disclaimer',
    jumpToBottom: 'button.scroll-to-bottom, button[aria-label*="scroll to bottom" i], button[aria-label*="gulir ke bawah" i]',
    floatingLabel: 'mat-label, .mat-mdc-floating-label, label',

    accessDeniedMarks: list([
      '[aria-label*="request access" i]', '[aria-label*="minta akses" i]', '[aria-label*="ask for access" i]',
      '[aria-label*="طلب الوصول"]', 'app-access-denied', 'div[class*="access-denied"]', 'button[class*="request-access"]'
    ]),
    notices: '[role="status"], [role="alert"], .mat-mdc-snack-bar-label',

    // Each one element's own name, class, role or aria-modal, with no
    // combinators: the controller looks again for dialogs only where the
    // tree or one of those attributes changed.
    dialogs: list([
      'mat-dialog-container', '.mat-mdc-dialog-container', '[role="dialog"]', '[role="alertdialog"]', '[aria-modal="true"]',
      'app-welcome-dialog', 'app-onboarding-dialog', 'app-first-run-dialog', 'app-whats-new-dialog',
      '.welcome-dialog', '.onboarding-dialog', '.first-run-dialog', '.whats-new-dialog', '.coach-mark', '.tour-popover'
    ]),
    dialogsForObserver: list([
      'mat-dialog-container', '.mat-mdc-dialog-container', '[role="dialog"]', '[aria-modal="true"]',
      'app-welcome-dialog', 'app-onboarding-dialog'
    ]),
    welcomeDialogs: list([
      'app-welcome-dialog', 'app-onboarding-dialog', 'app-first-run-dialog', 'app-whats-new-dialog', '.welcome-dialog',
      '.onboarding-dialog', '.first-run-dialog', '.whats-new-dialog', '.coach-mark', '.tour-popover'
    ]),
    settingsDialog: 'configure-user-settings',
    menus: '[role="menu"], .mat-mdc-menu-panel, [role="listbox"], [role="radiogroup"], mat-radio-group, .mat-mdc-select-panel',
    overlayContainer: '.cdk-overlay-container',
    overlayPane: '.cdk-overlay-pane',
    overlayBackdrop: '.cdk-overlay-backdrop',
    scrollBlock: 'cdk-global-scrollblock',
    openMenuItems: '.cdk-overlay-pane [role="menuitem"], .cdk-overlay-pane button, .mat-mdc-menu-panel [role="menuitem"], .mat-mdc-menu-panel button',
    deleteItems: '[role="menuitem"], .mat-mdc-menu-panel button, .cdk-overlay-pane button, [role="menu"] button, li, button',
    settingsButton: 'button[aria-label*="Settings"], button[aria-label*="Setelan"], button[aria-label*="Pengaturan"], button[aria-label*="Notebook settings"], button[data-action*="settings"]',
    moreButton: 'button[aria-label*="More"], button[aria-label*="Opsi"], button[aria-label*="options"]',
    chatOptionButtons: list([
      'button[aria-label*="More"]', 'button[aria-label*="Opsi"]', 'button[aria-label*="options"]',
      'button[aria-label*="chat options" i]', 'button[aria-label*="menu" i]', 'button[aria-label*="lainnya" i]',
      '.chat-panel-header button', '.chat-header button'
    ]),
    languageSelect: 'configure-user-settings mat-select',
    selectOptions: 'mat-option, [role="option"]',
    saveButton: '.save-container button, button[aria-label="Save settings"]',
    closeButton: 'button[aria-label*="Close"]',
    icon: 'mat-icon, .material-icons, .material-symbols-outlined, .google-symbols, [data-mat-icon-name]',
    tabs: '[role="tab"], .mdc-tab, .mat-mdc-tab',
    tabLists: '[role="tablist"], .mat-mdc-tab-header, mat-button-toggle-group, .mobile-tab-bar, .view-selector',
    loadingTexts: /loading notebook|memuat notebook/i,
    limitCandidates: '[class*="limit"], [class*="quota"], [class*="upsell"], [class*="upgrade"], [class*="banner"], [role="alert"], [role="status"]',
    upgradeControls: 'button, a, [role="button"]',
    lightBodyClass: 'light-theme',

    // Families hidden completely by the conversation style sheet.
    hidden: outsideGuard([
      // top bars, headers, toolbars and banners
      'app-top-bar', '.top-bar', 'app-header', 'header', '.notebook-header', 'mat-toolbar', '[role="banner"]',
      '.header-scrim', '.header-fade', '.top-gradient', '.chat-panel-header', '.chat-header',
      // tabs and view switches
      '[role="tablist"]', '.mat-mdc-tab-header', 'mat-button-toggle-group', '.mobile-tab-bar', '.mobile-nav',
      '.view-selector', 'nav.mobile-navigation',
      // scroll and jump buttons
      'button.scroll-to-bottom', '.jump-to-bottom', 'button[aria-label*="scroll to bottom" i]',
      // loading screens and progress
      '.loading-screen', 'app-loading', '.notebook-loading', 'mat-progress-bar', 'mat-spinner', '.mat-mdc-progress-spinner',
      // suggestions
      '.suggestion-chips', '.suggestion-chip', '.prompt-chips', '.prompt-chip', '.suggested-actions', 'app-suggested-questions',
      // disclaimers and footers
      '.disclaimer', '.chat-footer-disclaimer', 'footer', '.footer',
      // account and Google controls, logo, settings and share buttons, plan badges
      '.user-avatar', 'img.avatar', '.google-apps-button', 'a[aria-label*="Google apps" i]', 'a[aria-label*="Google Account" i]',
      accountLink, '.logo', '.product-logo', 'button[aria-label*="Share" i]',
      'button[aria-label*="Bagikan" i]', 'button[aria-label="Settings"]', 'button[aria-label*="Notebook settings" i]',
      '.pro-badge', '.tier-badge',
      // option buttons
      'button[aria-label*="chat options" i]', 'button[aria-label*="more options" i]', 'button[aria-label*="opsi lainnya" i]',
      'button[aria-label*="More actions" i]', 'button[aria-label*="Tindakan lainnya" i]', 'button[aria-label*="Notebook options" i]',
      // overlay panes holding tooltips or spinners
      '.cdk-overlay-pane .mat-mdc-tooltip', '.mat-mdc-tooltip-panel', 'mat-tooltip-component',
      // guides, covers and empty states
      '.notebook-guide', 'notebook-guide', '.notebook-overview', '.notebook-intro', '.notebook-summary', '.notebook-cover',
      '.hero-card', '.title-card', '.overview-card', '.empty-state-header', '.empty-state-icon', '.empty-state-image',
      // source controls
      'button[aria-label*="add source" i]', 'button[aria-label*="tambahkan sumber" i]', 'button[aria-label*="upload" i]',
      'button[aria-label*="insert" i]', '.source-panel-header', '.sources-panel-header', '.source-panel-buttons',
      'omnibar .source-count', 'omnibar .source-filter', '.chat-input-container .source-count', '.sources-panel',
      'source-panel', '.source-panel',
      // welcome and tour dialogs
      'app-welcome-dialog', 'app-onboarding-dialog', 'app-first-run-dialog', 'app-whats-new-dialog', '.coach-mark',
      '.tour-popover'
    ]),
    // The provider's own action bars and copy buttons, inside messages too.
    actionBars: '.message-actions, chat-actions, .chat-actions, .copy-button, .message-actions button',
    // Headers, toolbars and controls that the sweep hides inline as well.
    sweepHidden: list([
      'app-top-bar', '.top-bar', 'app-header', '.notebook-header', 'mat-toolbar', '.header-scrim', '.header-fade',
      '.user-avatar', '.google-apps-button', '.logo', '.product-logo',
      'button[aria-label*="Share" i]', 'button[aria-label*="Bagikan" i]', 'button[aria-label*="Notebook settings" i]',
      'mat-button-toggle-group', '.pro-badge', '.tier-badge', accountLink
    ]),
    headerLike: 'header, [role="banner"], app-top-bar, .top-bar, app-header, mat-toolbar',
    covers: list([
      '.notebook-guide', 'notebook-guide', '.notebook-overview', '.notebook-intro', '.notebook-summary', '.notebook-cover',
      '.hero-card', '.title-card', '.overview-card', '.empty-state-header'
    ]),
    coverStops: '[class*="card"], [class*="guide"], [class*="hero"], [class*="cover"], [class*="summary"], mat-card',
    emptyState: '.empty-state, .chat-empty-state',
    introParts: '[class*="guide"], [class*="cover"], [class*="summary"], [class*="hero"], [class*="intro"], .suggestion-chips, .prompt-chips',
    mainArea: 'main, .main-content, mat-sidenav-content',
    sidenavContainer: 'mat-sidenav-container',

    // The provider's page-level custom properties, pointed at the skin's tokens.
    customProperties: {
      '--zq-canvas': ['--mat-sys-surface', '--mat-app-background-color', '--notebook-background', '--panel-background'],
      '--zq-surface': ['--mat-sys-surface-container', '--mat-sys-surface-container-low', '--card-background', '--container-background',
        '--mdc-dialog-container-color', '--mat-menu-container-color', '--mat-select-panel-background-color'],
      '--zq-subtle': ['--mat-sys-surface-container-high', '--mat-sys-surface-variant', '--chip-background'],
      '--zq-ink': ['--mat-sys-on-surface', '--mat-app-text-color', '--text-primary', '--icon-color', '--mdc-filled-button-container-color', '--mat-sys-primary'],
      '--zq-muted': ['--mat-sys-on-surface-variant', '--text-secondary'],
      '--zq-line': ['--mat-sys-outline', '--mat-sys-outline-variant', '--stroke-color', '--divider-color'],
      '--zq-on-ink': ['--mat-sys-on-primary', '--mdc-filled-button-label-text-color']
    }
  };
})();
