// Reading-size rules for a base size of B pixels. Shared by the support script
// and the application's inline font-scale script.
function zqFontScaleRules(B) {
  var A = '.to-user-message-card-content';
  var Q = '.from-user-message-card-content';
  function px(v) { return (Math.round(v * 100) / 100) + 'px'; }
  function rule(selectors, size, lineHeight) {
    var body = 'font-size:' + size + ' !important;';
    if (lineHeight) body += 'line-height:' + lineHeight + ' !important;';
    return selectors.join(',') + '{' + body + '}';
  }
  function within(scope, parts) {
    var out = [];
    for (var i = 0; i < parts.length; i += 1) out.push(scope + ' ' + parts[i]);
    return out;
  }
  var base = px(B);
  var containers = ['.chat-panel-content', '.chat-view', '.conversation-container', '.message-list', '[role="article"]',
    '.rendered-markdown', '.chat-response', '.chat-message', '.model-message', '.user-message', '.to-user-container',
    '.to-model-container', 'app-chat-message'];
  var arabic = ['[lang="ar"]', '.arabic', '.zq-rtl-block', '.zq-ibarah', '.zq-ibarah-trans'];
  var arabicAll = arabic.concat(arabic.map(function (s) { return s + ' *'; }));
  return [
    ':root,html,body,body.light-theme{--zq-font-size:' + base + ' !important;}',
    rule(containers, base, '1.7'),
    rule([Q, Q + ' .message-text-content'].concat(within(Q, ['p', 'p > span', 'p > strong', 'p > b', 'p > em', 'p > i', 'p > a', 'p > code'])), base, '1.7'),
    rule([A + ' .message-text-content', A + ' .rendered-markdown'].concat(within(A, ['p:not(.zq-mode)', 'li', 'blockquote'])), base, '1.7'),
    rule(within(A, ['h1']), px(B * 1.24), '1.35'),
    rule(within(A, ['h2']), px(B * 1.16), '1.4'),
    rule(within(A, ['h3']), px(B * 1.08), '1.45'),
    rule(within(A, ['h4']), px(B * 1.08), '1.45'),
    rule(within(A, ['h1 *', 'h2 *', 'h3 *', 'h4 *']), 'inherit', 'inherit'),
    rule(within(A, ['p.zq-section > b:first-child', 'p.zq-section > strong:first-child']), '11px', '1.4'),
    rule(within(A, ['p.zq-mode']), '12px', ''),
    rule(within(A, ['mat-icon', '.material-icons', '.material-symbols-outlined', 'button', 'button *', '.citation-marker', 'button.citation-marker *']), 'revert', ''),
    rule(within(A, ['td', 'td p', 'td li']), 'clamp(12px,' + px(B * 0.86) + ',16.5px)', '1.55'),
    rule(within(A, ['th', 'th p']), 'clamp(11px,' + px(B * 0.76) + ',13.5px)', '1.4'),
    rule(arabicAll, base, '1.88')
  ].join('\n');
}
