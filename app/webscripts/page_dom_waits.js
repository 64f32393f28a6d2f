// Waits for the page's root and body, shared by the page scripts that start
// at document start.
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
  // Runs fn as soon as the body exists (before the parser fills it).
  function whenBody(fn) {
    if (document.body) {
      fn();
      return;
    }
    var waiting = new MutationObserver(function () {
      if (!document.body) return;
      waiting.disconnect();
      fn();
    });
    waiting.observe(document.documentElement, { childList: true });
  }
