// Hides a notebook or account page while the sign-in screen verifies it: the
// page becomes an empty near-black surface that takes no clicks. The host
// list is filled in by the application from the build's host settings.
(function () {
  try {
    var hosts = /*ZQ_CLOAKED_HOSTS*/[];
    var host = String(location.hostname || '').toLowerCase();
    if (hosts.indexOf(host) === -1) return;
    var style = document.getElementById('zq-stealth-auth-cloak') || document.createElement('style');
    style.id = 'zq-stealth-auth-cloak';
    style.textContent = 'html, body { background-color: #09090B !important; color: transparent !important; overflow: hidden !important; } body * { opacity: 0 !important; pointer-events: none !important; visibility: hidden !important; }';
    (document.head || document.documentElement).appendChild(style);
  } catch (e) {}
})();
