// Answer direction and quotation tagging, the third step of the skin's answer
// pass. Decides right-to-left or left-to-right for every question and answer
// card, block and table cell; boxes Arabic quotations (ibarah) inside
// left-to-right answers with their translations below; marks section labels
// and answer-mode lines; and, in finished answers only, splits mixed blocks
// and links broken video addresses. Only classes, "dir" attributes and
// wrapper elements are added; the text stays as it is.
var zqTagging = (function () {
  'use strict';
  var AR = '\\u0621-\\u063A\\u0641-\\u064A\\u0671-\\u06D3';
  var AR_LETTER = new RegExp('[' + AR + ']', 'g');
  var AR_WORD = new RegExp('[' + AR + ']{2,}', 'g');
  var LA_LETTER = /[A-Za-z]/g;
  var LA_WORD = /[A-Za-z]{2,}/g;
  var MARKS = /[\u0610-\u061A\u0640\u064B-\u065F\u0670\u06D6-\u06ED]/g;
  var BASIC_AR = /[\u0621-\u064A]/;
  var PREFIX = '(?:arti\\s*/\\s*intisari|artinya|arti|intisari|terjemahan|terjemah|makna|maksud|meaning|translation)\\s*[:：]';
  var STARTS_TRANSLATION = new RegExp('^\\s*' + PREFIX, 'i');
  var INNER_TRANSLATION = new RegExp('(?:^|[\\s.;,])(' + PREFIX + ')', 'i');
  var PROSE_HINT = /(?:^|[^A-Za-z])(artinya|arti\/intisari|intisari|terjemahan|kesimpulan|penjelasan|dalil|rujukan|ibarah|jawaban|mazhab|hukumnya|berikut|conclusion|meaning|translation|summary)(?![A-Za-z])/i;
  var ARABIC_REQUEST = /bahasa\s+arab|in\s+arabic|بالعربية|باللغة\s+العربية/i;
  var MODE_LINE = /^\s*[▸▶►▷]?\s*mode:\s*(.+?)\s*$/i;
  var MODE_WORD = /mode:/i;
  var SECTION = /^[A-Z]\.\s+[A-Z0-9 ,&'’\/()\-–]+$/;
  var METADATA_LINE = /^\s*(?:محاضرة|المحاضرة|درس|الدرس|معرف الفيديو|معرّف الفيديو|الرابط|رابط الفيديو|المصدر|المرجع|الكتاب|الجزء|الصفحة|القناة|الشيخ|المتحدث|فيديو)\s*[:：]/;
  var PAREN_ONLY = new RegExp('^\\s*\\([^()]*[' + AR + '][^()]*\\)\\s*$');
  var TRAILING_PAREN = new RegExp('\\([^()]*[' + AR + '][^()]*\\)\\s*$');
  var QUOTE_LEAD = /^\s*(?:[-–•]\s*|\d+\s*[.\-)]\s*|[\u0621-\u064A]\s*[.\-)]\s*)?/;
  var NUMBERED_ARABIC = new RegExp('^[' + AR + '0-9٠-٩]+[.\\-)]\\s');
  // Letters are counted by removing everything else: one string per count
  // rather than one per letter.
  var NOT_AR = new RegExp('[^' + AR + ']+', 'g');
  var NOT_LA = /[^A-Za-z]+/g;
  var NOT_BASIC_AR = /[^\u0621-\u064A]+/g;

  function count(text, re) {
    var m = String(text).match(re);
    return m ? m.length : 0;
  }
  function wordsOf(text) {
    var t = String(text).replace(MARKS, '');
    return { a: count(t, AR_WORD), l: count(t, LA_WORD) };
  }
  function lettersOf(text) {
    var t = String(text);
    var ar = t.replace(NOT_AR, '').length;
    var la = t.replace(NOT_LA, '').length;
    return { ar: ar, la: la, ratio: ar + la ? ar / (ar + la) : 0 };
  }
  function basicArabic(text) { return String(text).replace(NOT_BASIC_AR, '').length; }

  var videoSource = null;
  var videoRegExp = null;
  // Every address of the video pattern names the first label of one of the
  // video site's hosts; text naming neither is not searched.
  var videoHint = null;
  function learnVideoHosts(video) {
    if (videoHint || !video) return;
    videoHint = new RegExp([video.main, video.short].map(function (h) {
      return String(h).split('.')[0].replace(/[^A-Za-z0-9-]/g, '');
    }).join('|'), 'i');
  }
  function videoPattern() {
    var source = window.__zqVideoPattern;
    if (typeof source !== 'string') return null;
    if (source !== videoSource) {
      videoSource = source;
      videoRegExp = new RegExp(source, 'gi');
    }
    return videoRegExp;
  }

  // Step 1.1 of the card decision: text that says nothing about direction.
  function stripNoise(text, isAnswer) {
    var t = String(text);
    var video = videoPattern();
    if (video && (!videoHint || videoHint.test(t))) t = t.replace(video, ' ');
    // Each pattern runs only over text holding the characters it needs.
    if (t.indexOf('://') >= 0) t = t.replace(/https?:\/\/\S+/gi, ' ');
    if (t.indexOf('الفيديو') >= 0) t = t.replace(/معرّ?ف الفيديو\s*[:：]\s*[A-Za-z0-9_-]{6,}/g, ' ');
    if (MODE_WORD.test(t)) t = t.replace(/^[ \t]*[▸▶►▷]?[ \t]*mode:.*$/gim, ' ');
    if (isAnswer) {
      var quoted = function (min) {
        return function (match, inner) { return basicArabic(inner) >= min ? ' ' : match; };
      };
      if (t.indexOf('«') >= 0) t = t.replace(/«([^»]*)»/g, quoted(3));
      if (t.indexOf('﴿') >= 0 && t.indexOf('﴾') >= 0) {
        t = t.replace(/﴿([^﴾﴿]*)﴾/g, quoted(3));
        t = t.replace(/﴾([^﴾﴿]*)﴿/g, quoted(3));
      }
      if (t.indexOf('"') >= 0 || t.indexOf('“') >= 0 || t.indexOf('”') >= 0) t = t.replace(/["“”]([^"“”]*)["“”]/g, quoted(8));
      if (t.indexOf('(') >= 0) t = t.replace(/\(([^()]*)\)/g, function (match, inner) { return BASIC_AR.test(inner) ? ' ' : match; });
    }
    return t;
  }

  // ------------------------------------------------------------ ibarah test

  var QUOTE_OPENERS = '«﴿﴾"“”';
  function quotationInside(text) {
    var t = String(text).replace(QUOTE_LEAD, '');
    if (QUOTE_OPENERS.indexOf(t.charAt(0)) < 0) return null;
    var m = t.match(/^«([^»]*)»/) || t.match(/^﴿([^﴾﴿]*)﴾/) || t.match(/^﴾([^﴾﴿]*)﴿/) || t.match(/^["“”]([^"“”]*)["“”]/);
    return m ? m[1] : null;
  }

  function headingLike(text) {
    var t = String(text).trim();
    if (t.length < 24) return true;
    if (t.length < 60 && NUMBERED_ARABIC.test(t) && !/[«»﴿﴾]/.test(t)) return true;
    return false;
  }

  function hasQuotationMarks(text) {
    if (/[«»﴿﴾]/.test(text)) return true;
    var re = /["“”]([^"“”]*)["“”]/g;
    var m;
    while ((m = re.exec(text)) !== null) if (basicArabic(m[1]) >= 10) return true;
    return false;
  }

  // Within one pass a segment's text is tested once.
  var ibarahMemo = null;
  function segmentIsIbarah(text) {
    var t = String(text || '').trim();
    if (!ibarahMemo) return isIbarahText(t);
    var known = ibarahMemo.get(t);
    if (known === undefined) {
      known = isIbarahText(t);
      ibarahMemo.set(t, known);
    }
    return known;
  }
  function isIbarahText(t) {
    if (!t || STARTS_TRANSLATION.test(t)) return false;
    var inside = quotationInside(t);
    if (inside !== null) {
      var q = lettersOf(inside);
      if (q.ar >= 10 && q.ar > 2 * q.la) return true;
    }
    // Both tests below need twelve Arabic letters, and stripping only
    // removes letters: most prose stops here without being stripped.
    if (t.replace(NOT_AR, '').length < 12) return false;
    var L = lettersOf(stripNoise(t, false));
    if (hasQuotationMarks(t) && L.ar >= 12 && L.ratio >= 0.55) return true;
    return !headingLike(t) && L.ar >= 24 && L.ratio >= 0.70;
  }

  // In a right-to-left card only a standalone quotation is boxed.
  function standaloneQuotation(text) {
    var lines = String(text).split('\n').filter(function (line) { return !METADATA_LINE.test(line); });
    var t = lines.join('\n').replace(TRAILING_PAREN, '');
    var total = lettersOf(t).ar;
    if (total < 16) return false;
    var inside = 0;
    var re = /«([^»]*)»|﴿([^﴾﴿]*)﴾|﴾([^﴾﴿]*)﴿|["“”]([^"“”]*)["“”]/g;
    var m;
    while ((m = re.exec(t)) !== null) inside += lettersOf(m[1] || m[2] || m[3] || m[4] || '').ar;
    return inside >= 16 && inside / total >= 0.72;
  }

  // ------------------------------------------------------------ card text

  var SKIP_TEXT = '.thinking-chain, thinking-chain-view, .zq-answer-actions, button, mat-icon';
  var SKIP_OR_BREAK = SKIP_TEXT + ', br';
  // The text of a card without skipped parts, a line break for each line-break
  // element. A part holding neither gives its text content at once.
  function cardText(card) {
    var parts = [];
    (function collect(el) {
      for (var n = el.firstChild; n; n = n.nextSibling) {
        if (n.nodeType === 3) parts.push(n.nodeValue);
        else if (n.nodeType !== 1 || n.matches(SKIP_TEXT)) continue;
        else if (n.tagName === 'BR') parts.push('\n');
        else if (n.querySelector(SKIP_OR_BREAK)) collect(n);
        else parts.push(n.textContent);
      }
    })(card);
    return parts.join('');
  }

  function blockText(el) {
    if (!el.querySelector('br')) return el.textContent;
    var parts = [];
    (function collect(parent) {
      for (var n = parent.firstChild; n; n = n.nextSibling) {
        if (n.nodeType === 3) parts.push(n.nodeValue);
        else if (n.nodeType !== 1) continue;
        else if (n.tagName === 'BR') parts.push('\n');
        else if (n.querySelector('br')) collect(n);
        else parts.push(n.textContent);
      }
    })(el);
    return parts.join('');
  }

  // Changes of the answers' nodes made here.
  var edits = 0;

  function setAttr(el, name, value) { if (el && el.getAttribute(name) !== value) el.setAttribute(name, value); }
  function setClass(el, name, on) { if (el && el.classList.contains(name) !== on) el.classList.toggle(name, on); }
  // Several classes on and off with at most one write of the attribute.
  function setClasses(el, on, off) {
    var list = el.classList;
    var changed = on.some(function (name) { return !list.contains(name); }) || off.some(function (name) { return list.contains(name); });
    if (!changed) return;
    var kept = (el.getAttribute('class') || '').split(/\s+/).filter(function (name) {
      return name && on.indexOf(name) < 0 && off.indexOf(name) < 0;
    });
    el.setAttribute('class', kept.concat(on).join(' '));
  }
  function setStyle(el, prop, value) { if (el && el.style.getPropertyValue(prop) !== value) el.style.setProperty(prop, value); }

  // ----------------------------------------------------- card direction

  function decideQuestion(text) {
    var w = wordsOf(stripNoise(text, false));
    if (w.a + w.l === 0) return null;
    var r = w.a / (w.a + w.l);
    return w.a >= 2 && r >= 0.55 ? 'rtl' : 'ltr';
  }

  function decideAnswer(text, question) {
    var w = wordsOf(stripNoise(text, true));
    if (w.a + w.l === 0) return null;
    var r = w.a / (w.a + w.l);
    if (w.a >= 18 && r >= 0.78) return 'rtl';
    if (w.l >= 2 && PROSE_HINT.test(text)) return 'ltr';
    if (w.l >= 12 && w.l / (w.a + w.l) >= 0.30) return 'ltr';
    if (question && question.dir === 'ltr' && !ARABIC_REQUEST.test(question.text) && w.l >= 2 && w.a < 14) return 'ltr';
    return w.a >= 6 && r >= 0.72 ? 'rtl' : 'ltr';
  }

  function setCardDir(card, dir) {
    setAttr(card, 'dir', dir);
    setClass(card, 'zq-dir-rtl', dir === 'rtl');
    setClass(card, 'zq-dir-ltr', dir === 'ltr');
  }

  function pairedQuestion(card, T, questionsInOrder) {
    var turn = card.closest('.chat-message-pair, chat-turn, app-chat-turn');
    var q = turn ? turn.querySelector(T.questionCard) : null;
    if (!q) {
      var questions = questionsInOrder();
      for (var i = questions.length - 1; i >= 0; i -= 1) {
        if (questions[i].compareDocumentPosition(card) & Node.DOCUMENT_POSITION_FOLLOWING) { q = questions[i]; break; }
      }
    }
    if (!q) return null;
    return { dir: q.__zqDir ? q.__zqDir.dir : null, text: q.__zqDir ? q.__zqDir.text : '' };
  }

  // ------------------------------------------------------------ splitting

  var PLAIN_SPAN_BLOCKERS = /citation|icon|button|link|ibarah|label/i;
  function flattenPlainSpans(block) {
    Array.prototype.slice.call(block.querySelectorAll('span')).forEach(function (span) {
      if (span.getAttribute('role') || span.getAttribute('aria-label')) return;
      if (PLAIN_SPAN_BLOCKERS.test(span.getAttribute('class') || '')) return;
      if (span.querySelector('button, ul, ol, table')) return;
      var parent = span.parentNode;
      while (span.firstChild) parent.insertBefore(span.firstChild, span);
      parent.removeChild(span);
    });
    block.normalize();
  }

  // Where a Latin lead-in ending in a colon hands over to a quotation: the
  // index just after the colon, or -1.
  function leadInCut(line) {
    var m = line.match(/[:：]\s*(?:\d+\s*[.\-)]?\s*)?[«﴿]/);
    if (!m) return -1;
    var lead = line.slice(0, m.index + 1);
    if (!/^\s*[A-Za-z]/.test(lead) || count(lead, LA_LETTER) < 4 || /[«﴿]/.test(lead)) return -1;
    var after = line.slice(m.index + m[0].length - 1);
    return count(after, AR_LETTER) >= 8 ? m.index + 1 : -1;
  }

  function translationCut(line) {
    var inner = line.match(INNER_TRANSLATION);
    if (!inner) return -1;
    var at = inner.index + inner[0].indexOf(inner[1]);
    return at > 0 && line.slice(0, at).trim() ? at : -1;
  }

  // Cuts a block's children into segments (lists of nodes).
  function segmentsOf(block) {
    var segments = [];
    var current = [];
    function flush() {
      if (current.length) segments.push(current);
      current = [];
    }
    function pushText(text) {
      var rest = text;
      if (!current.length) {
        var lead = leadInCut(rest);
        if (lead > 0) {
          current.push(document.createTextNode(rest.slice(0, lead)));
          flush();
          rest = rest.slice(lead);
        }
      }
      var at = translationCut(rest);
      if (at > 0) {
        current.push(document.createTextNode(rest.slice(0, at)));
        flush();
        rest = rest.slice(at);
      } else if (STARTS_TRANSLATION.test(rest) && textOfNodes(current).trim()) {
        flush();
      }
      if (rest) current.push(document.createTextNode(rest));
    }
    Array.prototype.slice.call(block.childNodes).forEach(function (node) {
      if (node.nodeType === 3) {
        node.nodeValue.split('\n').forEach(function (line, i) {
          if (i > 0) flush();
          pushText(line);
        });
        return;
      }
      if (node.nodeType !== 1) return;
      if (node.tagName === 'BR') {
        flush();
        return;
      }
      if (STARTS_TRANSLATION.test(node.textContent || '')) flush();
      current.push(node);
    });
    flush();
    // Blank pieces stay with their neighbour, so no node is lost.
    var out = [];
    segments.forEach(function (segment) {
      if (textOfNodes(segment).trim() || !out.length) out.push(segment);
      else out[out.length - 1] = out[out.length - 1].concat(segment);
    });
    if (out.length > 1 && !textOfNodes(out[0]).trim()) {
      var blank = out.shift();
      out[0] = blank.concat(out[0]);
    }
    return out;
  }

  function textOfNodes(nodes) {
    return nodes.map(function (n) { return n.nodeType === 3 ? n.nodeValue : n.textContent; }).join('');
  }

  // text: the block's text as blockText reads it.
  function splitBlock(block, text) {
    if (block.hasAttribute('data-zq-split')) return true;
    if (block.querySelector('.zq-ibarah, .zq-ibarah-trans, ul, ol, table')) return false;
    var probeSegments = segmentsOfText(text);
    if (!mixedKinds(probeSegments)) return false;
    flattenPlainSpans(block);
    var segments = segmentsOf(block);
    var kinds = [];
    for (var i = 0; i < segments.length; i += 1) {
      var text = textOfNodes(segments[i]).trim();
      var ibarah = segmentIsIbarah(text);
      if (!ibarah && i > 0 && kinds[i - 1] === 'ibarah' && !STARTS_TRANSLATION.test(text) &&
          (METADATA_LINE.test(text) || PAREN_ONLY.test(text)))
        ibarah = true;
      kinds.push(ibarah ? 'ibarah' : 'prose');
    }
    if (kinds.indexOf('ibarah') < 0 || kinds.indexOf('prose') < 0) return false;
    var groups = [];
    for (var j = 0; j < segments.length; j += 1) {
      var last = groups[groups.length - 1];
      if (last && last.kind === kinds[j]) last.segments.push(segments[j]);
      else groups.push({ kind: kinds[j], segments: [segments[j]] });
    }
    // The boxes are made apart from the page and put in with one change.
    var boxes = groups.map(function (group) {
      var box = document.createElement('div');
      if (group.kind === 'ibarah') {
        box.className = 'zq-ibarah';
        box.setAttribute('dir', 'rtl');
      } else {
        box.className = 'zq-ibarah-trans zq-ltr-block';
        box.setAttribute('dir', 'ltr');
      }
      group.segments.forEach(function (segment, k) {
        if (k > 0) box.appendChild(document.createElement('br'));
        segment.forEach(function (node, n) {
          if (node.nodeType === 3 && n === 0) node.nodeValue = node.nodeValue.replace(/^\s+/, '');
          box.appendChild(node);
        });
      });
      return box;
    });
    block.replaceChildren.apply(block, boxes);
    edits += 1;
    block.setAttribute('data-zq-split', '1');
    setClasses(block, ['zq-ibarah-host', 'zq-ltr-block'], ['zq-rtl-block', 'zq-ibarah']);
    setAttr(block, 'dir', 'ltr');
    var item = block.closest('li');
    if (item && groups[0].kind === 'ibarah') setClass(item, 'zq-ibarah-item', true);
    return true;
  }

  // A text-only preview of the segments, so blocks that would not split are
  // never rebuilt.
  function segmentsOfText(text) {
    var out = [];
    String(text).split('\n').forEach(function (line) {
      var rest = line;
      var lead = leadInCut(rest);
      if (lead > 0) {
        out.push(rest.slice(0, lead));
        rest = rest.slice(lead);
      }
      var at = translationCut(rest);
      if (at > 0) {
        out.push(rest.slice(0, at));
        rest = rest.slice(at);
      }
      if (rest.trim()) out.push(rest);
    });
    return out;
  }

  function mixedKinds(segments) {
    var ibarah = false;
    var prose = false;
    for (var i = 0; i < segments.length; i += 1) {
      var t = segments[i].trim();
      var isIbarah = segmentIsIbarah(t) ||
        (i > 0 && segmentIsIbarah(segments[i - 1].trim()) && !STARTS_TRANSLATION.test(t) && (METADATA_LINE.test(t) || PAREN_ONLY.test(t)));
      if (isIbarah) ibarah = true; else prose = true;
    }
    return ibarah && prose;
  }

  // ------------------------------------------------------------ video links

  function videoHostNamed(text) {
    return /youtu/i.test(text);
  }

  function makeLink(url) {
    var a = document.createElement('a');
    a.className = 'zq-yt-link';
    a.setAttribute('dir', 'ltr');
    a.setAttribute('href', url);
    a.setAttribute('target', '_blank');
    a.setAttribute('rel', 'noopener noreferrer');
    a.textContent = url;
    return a;
  }

  function linkVideos(block) {
    var repair = window.__zqRepairVideoCandidate;
    var source = window.__zqVideoPattern;
    if (typeof repair !== 'function' || typeof source !== 'string') return;
    // A link cut short by the provider, continued in the text after it.
    Array.prototype.slice.call(block.querySelectorAll('a')).forEach(function (a) {
      if (a.closest('.thinking-chain')) return;
      var href = a.getAttribute('href') || '';
      if (!videoHostNamed(href) && !videoHostNamed(a.textContent || '')) return;
      var next = a.nextSibling;
      var base = (a.textContent || '').trim() || href;
      if (next && next.nodeType === 3) {
        var m = next.nodeValue.match(/^\s*\/?\s*[A-Za-z0-9_~%!$&'*+,;=:@.?#\/-]+/);
        if (m && (/\/\s*$/.test(base) || /^\s*\//.test(next.nodeValue))) {
          var joined = repair(base + m[0]);
          if (joined) {
            next.nodeValue = joined.trailing + next.nodeValue.slice(m[0].length);
            base = joined.url;
          }
        }
      }
      var fixed = repair(base) || repair(href);
      if (!fixed) return;
      setAttr(a, 'href', fixed.url);
      if (a.textContent !== fixed.url && videoHostNamed(a.textContent || '')) a.textContent = fixed.url;
      setClass(a, 'zq-yt-link', true);
      setAttr(a, 'dir', 'ltr');
      setAttr(a, 'target', '_blank');
      setAttr(a, 'rel', 'noopener noreferrer');
    });
    block.normalize();
    var walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT, {
      acceptNode: function (node) {
        return node.parentElement && node.parentElement.closest('a, button, code, pre, .thinking-chain')
          ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
      }
    });
    var texts = [];
    var node;
    while ((node = walker.nextNode()) !== null) if (videoHostNamed(node.nodeValue)) texts.push(node);
    texts.forEach(function (textNode) {
      var value = textNode.nodeValue;
      var re = new RegExp(source, 'gi');
      var pieces = [];
      var last = 0;
      var m;
      while ((m = re.exec(value)) !== null) {
        var fixed = repair(m[0]);
        if (!fixed) continue;
        if (m.index > last) pieces.push(document.createTextNode(value.slice(last, m.index)));
        pieces.push(makeLink(fixed.url));
        if (fixed.trailing) pieces.push(document.createTextNode(fixed.trailing));
        last = m.index + m[0].length;
      }
      if (!pieces.length) return;
      if (last < value.length) pieces.push(document.createTextNode(value.slice(last)));
      var parent = textNode.parentNode;
      pieces.forEach(function (p) { parent.insertBefore(p, textNode); });
      parent.removeChild(textNode);
    });
  }

  // ------------------------------------------------------------ blocks

  function cellOf(el) { return el.tagName === 'TD' || el.tagName === 'TH' ? el : el.closest('td, th'); }
  function listHolder(el) { return el.tagName === 'UL' || el.tagName === 'OL' || !!el.querySelector('ul, ol'); }
  var TABLE_FRAME = '.table-container, .table-wrapper, .table-block, .zq-table-frame';

  function tableDirection(table, rtlCard) {
    if (table.__zqTableDir && table.__zqTableDir.rtlCard === rtlCard) return;
    var dir = 'rtl';
    if (!rtlCard) {
      var L = lettersOf(table.textContent || '');
      dir = L.ar >= 6 && L.ratio >= 0.5 ? 'rtl' : 'ltr';
    }
    table.__zqTableDir = { rtlCard: rtlCard, dir: dir };
    setAttr(table, 'dir', dir);
    var frame = table.parentElement && table.parentElement.closest(TABLE_FRAME);
    if (frame) setAttr(frame, 'dir', dir);
  }

  function markSection(block) {
    if (block.tagName !== 'P') return;
    var first = block.firstElementChild;
    var lead = first && first.previousSibling;
    var bold = !!first && (first.tagName === 'B' || first.tagName === 'STRONG');
    // Only a bold first element can open a section: the text before it is
    // read only then.
    var leading = '';
    if (bold) for (var n = block.firstChild; n && n !== first; n = n.nextSibling) leading += n.textContent || '';
    bold = bold && !leading.trim() && SECTION.test((first.textContent || '').trim());
    var colon = bold ? first.nextElementSibling : null;
    var section = !!(colon && (colon.textContent || '').trim() === ':');
    setClass(block, 'zq-section', section);
    if (section) {
      var gap = colon.nextElementSibling;
      if (gap && !(gap.textContent || '').trim()) setClass(gap, 'zq-gap', true);
    }
    return lead;
  }

  function markMode(block, text) {
    var m = MODE_WORD.test(text) ? String(text).trim().match(MODE_LINE) : null;
    setClass(block, 'zq-mode', !!m);
    if (m) setAttr(block, 'data-zq-mode', m[1]);
    else if (block.hasAttribute('data-zq-mode')) block.removeAttribute('data-zq-mode');
  }

  function wrapLead(item) {
    if (item.hasAttribute('data-zq-lead-wrapped')) return;
    var sub = null;
    for (var c = item.firstChild; c; c = c.nextSibling) if (c.nodeType === 1 && (c.tagName === 'UL' || c.tagName === 'OL')) { sub = c; break; }
    if (!sub || !item.firstChild || item.firstChild === sub) return;
    var lead = [];
    for (var n = item.firstChild; n && n !== sub; n = n.nextSibling) lead.push(n);
    var text = textOfNodes(lead).trim();
    if (!text || !segmentIsIbarah(text)) return;
    var box = document.createElement('div');
    box.className = 'zq-ibarah';
    box.setAttribute('dir', 'rtl');
    lead.forEach(function (node) { box.appendChild(node); });
    item.insertBefore(box, sub);
    edits += 1;
    item.setAttribute('data-zq-lead-wrapped', '1');
    setClass(item, 'zq-ibarah-item', true);
  }

  function processBlock(block, rtlCard, finished) {
    // The engine's own text length keys the work; the block's text is read
    // only when that changed.
    var key = (block.textContent || '').length + '|' + (finished ? 1 : 0) + '|' + (rtlCard ? 'rtl' : 'ltr');
    if (block.__zqKey === key) return;
    block.__zqKey = key;
    var text = blockText(block);
    markMode(block, text);
    var cell = cellOf(block);
    var item = block.tagName === 'LI' ? block : null;
    var li = item || block.closest('li');
    if (rtlCard) {
      setAttr(block, 'dir', 'rtl');
      setClass(block, 'zq-rtl-block', false);
      setClass(block, 'zq-ltr-block', false);
      if (cell) {
        setStyle(cell, 'text-align', 'right');
        tableDirection(cell.closest('table'), true);
      }
      var standalone = !block.hasAttribute('data-zq-split') && (block.tagName === 'BLOCKQUOTE' || standaloneQuotation(text));
      setClass(block, 'zq-ibarah', standalone);
      if (li) setClass(li, 'zq-ibarah-item', standalone);
      setClass(block, 'zq-section', false);
      return;
    }
    markSection(block);
    if (block.hasAttribute('data-zq-split')) {
      setAttr(block, 'dir', 'ltr');
      return;
    }
    var L = lettersOf(text);
    if (finished && !item && !cell && L.ar >= 10 && L.la >= 6 && splitBlock(block, text)) return;
    var holder = listHolder(block);
    var ibarah = !holder && !cell &&
      ((block.tagName === 'BLOCKQUOTE' && L.ar >= 10 && L.ratio >= 0.55) || segmentIsIbarah(text));
    var arabicCell = !!cell && L.ar >= 3 && L.ratio >= 0.5;
    var arabic = !holder && ((!cell && (ibarah || (L.ar >= 8 && L.ratio >= 0.58))) || arabicCell);
    setAttr(block, 'dir', arabic ? 'rtl' : 'ltr');
    if (cell) {
      setStyle(cell, 'text-align', arabic ? 'right' : 'left');
      var table = cell.closest('table');
      if (table) tableDirection(table, false);
    }
    setClass(block, 'zq-rtl-block', arabic && !ibarah);
    setClass(block, 'zq-ltr-block', !arabic);
    setClass(block, 'zq-ibarah', ibarah);
    if (li) setClass(li, 'zq-ibarah-item', ibarah || li.classList.contains('zq-ibarah-item') && !!li.querySelector(':scope > .zq-ibarah'));
  }

  var BLOCKS = '.paragraph, p, blockquote, li, td, th';

  // found: the card's elements matching BLOCKS.
  function blocksOf(found) {
    var out = [];
    for (var i = 0; i < found.length; i += 1) {
      var el = found[i];
      if (el.closest('.thinking-chain, thinking-chain-view, .zq-answer-actions, .zq-ibarah, .zq-ibarah-trans')) continue;
      var tag = el.tagName;
      if (tag === 'LI' ? el.querySelector('p, .paragraph, ul, ol') : (tag === 'TD' || tag === 'TH') && el.querySelector('p, .paragraph, li')) continue;
      out.push(el);
    }
    return out;
  }

  // ------------------------------------------------------------ the pass

  // The answer containers and question cards to look at; questionsInOrder()
  // gives every question card of the page, asked for only when needed.
  var passNumber = 0;
  function tag(T, containers, questionCards, questionsInOrder) {
    passNumber += 1;
    learnVideoHosts(T.video);
    ibarahMemo = new Map();
    try {
      tagCards(T, containers, questionCards, questionsInOrder);
    } finally {
      ibarahMemo = null;
    }
  }

  function tagCards(T, containers, questionCards, questionsInOrder) {
    questionCards.forEach(function (q) {
      var text = cardText(q);
      if (q.__zqDir && q.__zqDir.len === text.length) return;
      var dir = decideQuestion(text);
      q.__zqDir = { len: text.length, dir: dir, text: text };
      if (dir) setCardDir(q, dir);
    });
    containers.forEach(function (container) {
      // Splitting, wrapping and linking change the answer's nodes and text:
      // its card is looked at again at once, as a later pass would.
      for (var round = 0; round < 3; round += 1) {
        var before = edits;
        tagContainer(T, container, questionsInOrder);
        if (edits === before) break;
      }
    });
  }

  function tagContainer(T, container, questionsInOrder) {
    var card = container.querySelector(T.answerCard);
    if (!card) return;
    var finished = !!container.querySelector(T.finishedMark);
    var text = cardText(card);
    if (card.__zqDir && card.__zqDir.pass === passNumber) {
      // Only this pass's own regrouping changed the text since it decided.
      card.__zqDir.len = text.length;
    } else if (!card.__zqDir || card.__zqDir.len !== text.length) {
      var dir = decideAnswer(text, pairedQuestion(card, T, questionsInOrder));
      card.__zqDir = { len: text.length, dir: dir, pass: passNumber };
      if (dir) setCardDir(card, dir);
    }
    var rtl = card.getAttribute('dir') === 'rtl';
    // One search gives the cells and the blocks.
    var found = card.querySelectorAll(BLOCKS);
    for (var i = 0; i < found.length; i += 1) {
      var cell = found[i];
      if (cell.tagName !== 'TD' && cell.tagName !== 'TH') continue;
      var len = (cell.textContent || '').length;
      if (cell.__zqCellLen === len) continue;
      cell.__zqCellLen = len;
      var w = wordsOf(cell.textContent || '');
      setAttr(cell, 'dir', w.a > 0 && w.a > 1.5 * w.l ? 'rtl' : 'ltr');
    }
    var blocks = blocksOf(found);
    for (var b = 0; b < blocks.length; b += 1) processBlock(blocks[b], rtl, finished);
    if (finished && !rtl) {
      card.querySelectorAll('li').forEach(function (li) {
        if (!li.closest('.thinking-chain') && li.querySelector(':scope > ul, :scope > ol')) wrapLead(li);
      });
    }
    // Only an answer naming the video site can hold a video address.
    if (finished && videoHostNamed(card.textContent || '')) {
      card.querySelectorAll(BLOCKS).forEach(function (block) {
        if (block.closest('.thinking-chain')) return;
        var t = block.textContent || '';
        if (block.__zqLinkLen === t.length) return;
        block.__zqLinkLen = t.length;
        if (videoHostNamed(t)) {
          edits += 1;
          linkVideos(block);
          block.__zqLinkLen = (block.textContent || '').length;
        }
      });
    }
  }

  return {
    tag: tag,
    decideQuestion: decideQuestion,
    decideAnswer: decideAnswer,
    segmentIsIbarah: segmentIsIbarah
  };
})();
