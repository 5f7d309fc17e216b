/*
 * Builds the page's bridge script from one JavaScript template, filling each placeholder with a
 * JSON string literal: the per-process token, the global name, the two shell event names and the
 * name of the composition-check function. It also builds the short script that hands one event to
 * that global. Inside the template, every message carries the token and a kind, and each reply is
 * read as one prefix character followed by JSON. Events that arrive before any listener exists are
 * queued per name. The delivery script does nothing until the bridge script has run in the page,
 * because it looks the global up first.
 */
#include "shell/bridge_script.hpp"

#include "platform/json.hpp"

namespace bm::shell {
namespace {

// Flow of the template: exchange rejects an empty or non-string reply, parses everything after the
// first character, and throws when that character is "!". deliver queues at most 32 payloads per
// unheard name and drops any beyond that; the first listen for the name replays them in a
// microtask. invokeText cuts the closing brace off the head's JSON and appends the argument text
// and "}", so that text must already be valid JSON. invokePieces posts the head and each piece
// with the "\x01" mark and the closing brace with "\x02", and only that last post's reply settles
// the call. compositionLanded resolves true once no composition is active and the last finished
// text equals the given text, or false after waitMs.
constexpr std::string_view kSource = R"JS((() => {
  "use strict";
  const token = @TOKEN@;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bm;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  // Text both ways: JSON.stringify and JSON.parse keep the order of object keys. A reply is "="
  // and the value's JSON, or "!" and the error's JSON string.
  const exchange = async (message) => {
    const text = await post(message);
    if (typeof text !== "string" || text.length === 0) throw new Error("the reply could not be read");
    const body = JSON.parse(text.slice(1));
    if (text[0] === "!") throw new Error(body);
    return body;
  };
  const send = (kind, fields) => exchange(JSON.stringify(Object.assign({ token, kind }, fields)));
  const invokeHead = (cmd) => JSON.stringify({ token, kind: "invoke", cmd: String(cmd) }).slice(0, -1) + ',"args":';
  let nextPieceId = 1;
  const listeners = new Map();
  // Events sent before anything listened for them (a second launch's open-map while the page's
  // modules still load) wait for the first listener of their name instead of being lost.
  const unheard = new Map();
  const UNHEARD_MAX = 32;
  let nextId = 1;
  const op = (kind, name) => (args) => send(kind, { op: name, args: args === undefined ? {} : args });
  const listen = (event, handler) => {
    const id = nextId++;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handler);
    const early = unheard.get(event);
    if (early) {
      unheard.delete(event);
      Promise.resolve().then(() => early.forEach((payload) => deliver(event, payload)));
    }
    return Promise.resolve(() => {
      const set = listeners.get(event);
      if (set) set.delete(id);
    });
  };
  const internals = {
    invoke: (cmd, args) => send("invoke", { cmd: String(cmd), args: args === undefined ? {} : args }),
    // The arguments already written as JSON text (a large map's, made in parts by the page).
    invokeText: (cmd, argsText) => exchange(invokeHead(cmd) + String(argsText) + "}"),
    // The same in pieces, each posted after `pause` (the shell joins them; see MessagePieces): no
    // one post of a large map's text then holds a frame. The last post answers the call.
    invokePieces: async (cmd, pieces, pause) => {
      const id = String(nextPieceId++);
      const piece = (mark, text) => mark + token + mark + id + mark + text;
      post(piece("\x01", invokeHead(cmd))).catch(() => {});
      for (const text of pieces) {
        await pause();
        post(piece("\x01", String(text))).catch(() => {});
      }
      return exchange(piece("\x02", "}"));
    },
    listen,
    window: {
      minimize: op("window", "minimize"),
      toggleMaximize: op("window", "toggle_maximize"),
      close: op("window", "close"),
      isMaximized: op("window", "is_maximized"),
      isVisible: op("window", "is_visible"),
      show: op("window", "show"),
      setFocus: op("window", "set_focus"),
      setTitle: (title) => send("window", { op: "set_title", args: { title: String(title) } }),
      setTheme: (theme) => send("window", { op: "set_theme", args: { theme: theme === undefined ? null : theme } }),
      startDragging: op("window", "start_dragging"),
      onResized: (handler) => {
        const fn = () => handler({ width: window.innerWidth, height: window.innerHeight });
        window.addEventListener("resize", fn);
        return Promise.resolve(() => window.removeEventListener("resize", fn));
      },
      colorScheme: () => send("appearance", { op: "color_scheme", args: {} }),
      onColorSchemeChanged: (handler) => listen(@SCHEME_EVENT@, (e) => handler(e.payload)),
      keepEscapeFromInputMethod: (on) => send("window", { op: "keep_escape", args: { on: on === true } }),
      onEscapeKept: (handler) => listen(@ESCAPE_EVENT@, (e) => handler(e.payload)),
    },
    dialog: {
      message: op("dialog", "message"),
      open: op("dialog", "open"),
      save: op("dialog", "save"),
    },
    opener: {
      openUrl: (url) => send("opener", { op: "open_url", args: { url: String(url) } }),
      revealItemInDir: (path) => send("opener", { op: "reveal_item", args: { path: String(path) } }),
      openDocsFolder: op("opener", "open_docs_folder"),
      revealMap: (id) => send("opener", { op: "reveal_map", args: { id: String(id) } }),
    },
    clipboard: {
      readText: op("clipboard", "read_text"),
    },
  };
  const deliver = (event, payload) => {
    const set = listeners.get(event);
    if (!set) {
      const early = unheard.get(event) || [];
      if (early.length < UNHEARD_MAX) early.push(payload);
      unheard.set(event, early);
      return;
    }
    for (const h of [...set.values()]) {
      try {
        h({ event, payload });
      } catch (e) {
        console.error(e);
      }
    }
  };
  // What an input method composes, as the page sees it: a press during a composition is held by the
  // shell until the finished text has reached the field it was typed in (PressAfterComposition).
  let composing = false;
  let finished = null;
  const finishWaiters = new Set();
  const finish = (data) => {
    finished = data;
    for (const waiter of [...finishWaiters]) waiter();
  };
  addEventListener("compositionstart", () => {
    composing = true;
    finished = null;
  }, true);
  addEventListener("compositionend", (e) => {
    composing = false;
    finish(e.data);
  }, true);
  // An input method may also commit as plain text, without a composition around it.
  addEventListener("input", (e) => {
    if (!e.isComposing && e.inputType === "insertText") finish(e.data);
  }, true);
  const compositionLanded = (text, waitMs) => new Promise((resolve) => {
    const done = (ok) => {
      clearTimeout(timer);
      finishWaiters.delete(waiter);
      resolve(ok);
    };
    const waiter = () => {
      if (!composing && finished === text) done(true);
    };
    const timer = setTimeout(() => done(false), waitMs);
    finishWaiters.add(waiter);
    waiter();
  });
  Object.defineProperty(window, @LANDED@, { value: compositionLanded });
  Object.defineProperty(window, @GLOBAL@, { value: Object.freeze(Object.assign(internals, { deliver })) });
  send("ready", {}).catch(() => {});
})();
)JS";

// Replaces only the first occurrence and leaves s unchanged when the placeholder is absent. Each
// placeholder appears exactly once in kSource.
void replace(std::string& s, std::string_view what, std::string_view with) {
  const auto at = s.find(what);
  if (at != std::string::npos) s.replace(at, what.size(), with);
}

// Writes s as a JSON string literal, which JavaScript also reads as a string, so the value can go
// straight into the script as code text.
std::string quoted(std::string_view s) {
  std::string out;
  json::append_quoted(out, s);
  return out;
}

}  // namespace

// One replace per placeholder. The resulting script is a self-invoking function that returns at
// once when the page has no "bm" message handler. Otherwise it defines the globals and posts
// "ready".
std::string bridge_script(std::string_view token) {
  std::string s(kSource);
  replace(s, "@TOKEN@", quoted(token));
  replace(s, "@GLOBAL@", quoted(kBridgeGlobal));
  replace(s, "@SCHEME_EVENT@", quoted(kColorSchemeEvent));
  replace(s, "@ESCAPE_EVENT@", quoted(kEscapeKeptEvent));
  replace(s, "@LANDED@", quoted(kCompositionLandedGlobal));
  return s;
}

std::string event_delivery_script(std::string_view event, std::string_view payload_json) {
  const std::string global = quoted(kBridgeGlobal);
  return "(() => { const b = window[" + global + "]; if (b) b.deliver(" + quoted(event) + ", " +
         std::string(payload_json) + "); })();";
}

}  // namespace bm::shell
