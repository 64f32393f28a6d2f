// Page side of the page bridge. Gives page scripts a promise-returning
// window.zqBridge.callHandler(name, ...args); the application answers each
// call by its id. Runs after qwebchannel.js, at document creation.
(function () {
  'use strict';
  if (window.zqBridge) return;
  var pending = {};
  var queue = [];
  var backend = null;
  var seq = 0;

  function nextId(prefix) {
    seq += 1;
    return prefix + seq + '_' + Math.random().toString(36).slice(2, 10);
  }

  function whenConnected(fn) {
    if (backend) fn(backend); else queue.push(fn);
  }

  function settle(id, ok, value) {
    var call = pending[id];
    if (!call) return;
    delete pending[id];
    if (ok) call.resolve(value); else call.reject(new Error(String(value)));
  }

  function report(id, ok, value) {
    whenConnected(function (b) { b.settle(id, ok, value === undefined ? null : value); });
  }

  Object.defineProperty(window, 'zqBridge', {
    value: Object.freeze({
      callHandler: function (name) {
        var args = Array.prototype.slice.call(arguments, 1);
        return new Promise(function (resolve, reject) {
          var id = nextId('h');
          pending[id] = { resolve: resolve, reject: reject };
          whenConnected(function (b) { b.call(id, String(name), args); });
        });
      }
    }),
    configurable: false, enumerable: false, writable: false
  });
  Object.defineProperty(window, '__zqBridgeSettle', { value: settle });
  Object.defineProperty(window, '__zqBridgeReport', { value: report });
  // A call nothing waits for: no promise, and the application sends no answer.
  // The channel makes a promise for a call given no callback of its own.
  function ignore() {}
  Object.defineProperty(window, '__zqBridgeNotify', {
    value: function (name, arg) {
      var args = [arg];
      whenConnected(function (b) { b.call('', String(name), args, ignore); });
    }
  });

  function connect() {
    if (typeof QWebChannel !== 'function' || typeof qt === 'undefined' || !qt.webChannelTransport) {
      setTimeout(connect, 25);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      backend = channel.objects.zqBridgeBackend;
      var waiting = queue.splice(0);
      for (var i = 0; i < waiting.length; i += 1) waiting[i](backend);
    });
  }
  connect();
})();
