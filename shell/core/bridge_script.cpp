#include "core/bridge_script.hpp"

#include "common/json_text.hpp"

namespace hub::shell {

namespace {

// @CHANNEL@ is the engine's channel expression, @TOKEN@ a JSON string literal.
constexpr std::string_view kTemplate = R"JS((function () {
  'use strict';
  if (window.__MIRECASTLE_BRIDGE__ !== undefined) return;
  var channel = @CHANNEL@;
  var token = @TOKEN@;
  var callbacks = new Map();
  var nextCallback = 1;

  // A call travels as one JSON text, [token, command, args], and its answer as one JSON
  // text, [ok, value]: strings cross between the processes far faster than objects. Raw
  // bytes (an ArrayBuffer or a typed array) travel as [token, command, null, [bytes...]].
  function invoke(cmd, args) {
    if (typeof cmd !== 'string') return Promise.reject('the command name must be a string');
    try {
      if (args === undefined) args = {};
      var message;
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
        var bytes = args instanceof ArrayBuffer ? new Uint8Array(args)
                                                : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        message = JSON.stringify([token, cmd, null, Array.from(bytes)]);
      } else {
        message = JSON.stringify([token, cmd, args]);
      }
      return channel.postMessage(message).then(function (text) {
        var answer = JSON.parse(text);
        if (answer[0]) return answer[1];
        throw answer[1];
      });
    } catch (error) {
      return Promise.reject(String(error));
    }
  }

  function registerCallback(fn) {
    var id = nextCallback++;
    callbacks.set(id, fn);
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function deliver(batch) {
    for (var i = 0; i < batch.length; i++) {
      var fn = callbacks.get(batch[i][0]);
      if (fn === undefined) continue;
      try {
        fn(batch[i][1]);
      } catch (error) {
        console.error(error);
      }
    }
  }

  Object.defineProperty(window, '__MIRECASTLE_BRIDGE__', {
    value: Object.freeze({
      invoke: invoke,
      registerCallback: registerCallback,
      unregisterCallback: unregisterCallback,
      deliver: deliver
    }),
    enumerable: false,
    configurable: false,
    writable: false
  });
})();
)JS";

// A batch travels compactly, as groups of consecutive events for one listener
// ([callback, event, listener, [payloads...]]) in one string for JSON.parse, and is spread
// into deliver's [callback, record] pairs in the page: for large batches that is several
// times faster than a script of record literals.
constexpr std::string_view kDeliverPrefix =
    "(function(){var b=window.__MIRECASTLE_BRIDGE__;if(!b)return;var g=JSON.parse(";
constexpr std::string_view kDeliverSuffix =
    ");var out=[];for(var i=0;i<g.length;i++){var c=g[i][0],e=g[i][1],l=g[i][2],p=g[i][3];"
    "for(var j=0;j<p.length;j++)out.push([c,{event:e,id:l,payload:p[j]}]);}b.deliver(out);})();";

void replace(std::string& text, std::string_view placeholder, std::string_view value) {
    const auto at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string bridge_script(std::string_view channel, std::string_view token) {
    std::string script(kTemplate);
    replace(script, "@CHANNEL@", channel);
    replace(script, "@TOKEN@", json::quote(token));
    return script;
}

std::string deliver_script(std::string_view batch_json) {
    std::string script;
    // Every quotation mark of the batch gains a backslash; a quarter more covers most batches.
    script.reserve(kDeliverPrefix.size() + batch_json.size() * 5 / 4 + kDeliverSuffix.size());
    script.append(kDeliverPrefix);
    json::append_quoted(script, batch_json);
    script.append(kDeliverSuffix);
    return script;
}

}  // namespace hub::shell
