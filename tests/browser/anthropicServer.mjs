// A loopback stand-in for the Anthropic Messages service: streams server-sent events as the service
// does, answers 401 and 429 like it, and can hold a stream open so that a test can abort it. The
// last line of the last user text picks the behaviour: "401", "429", "hold", "refuse"; anything else
// is echoed. A line of it holding "reply:" and a text (with "\n" for line feeds) is answered with
// that text; "wait:" and a text likewise, but only once the test calls release().
import { createServer } from "node:http";

const CORS = {
  "access-control-allow-origin": "*",
  "access-control-allow-headers": "*",
  "access-control-allow-methods": "POST, OPTIONS",
};

function sse(res, type, data) {
  res.write(`event: ${type}\ndata: ${JSON.stringify({ type, ...data })}\n\n`);
}

function lastUserText(body) {
  const last = body.messages?.at(-1);
  if (typeof last?.content === "string") return last.content;
  return (last?.content ?? [])
    .filter((b) => b.type === "text")
    .map((b) => b.text)
    .join("");
}

export async function startAnthropicServer() {
  const requests = [];
  const closed = [];
  const waiting = [];
  const server = createServer((req, res) => {
    if (req.method === "OPTIONS") {
      res.writeHead(204, CORS).end();
      return;
    }
    let raw = "";
    req.on("data", (c) => (raw += c));
    req.on("end", () => {
      const body = JSON.parse(raw || "{}");
      requests.push({ path: req.url, headers: req.headers, body });
      const full = lastUserText(body);
      // The chat puts its context before the user's words: the words are the last line.
      const text = full.slice(full.lastIndexOf("\n") + 1);
      const scripted = /(reply|wait):(.*)$/m.exec(full);
      const fail = (status, type, message) =>
        res
          .writeHead(status, { ...CORS, "content-type": "application/json", "x-should-retry": "false" })
          .end(JSON.stringify({ type: "error", error: { type, message } }));
      if (text === "401") return fail(401, "authentication_error", "invalid x-api-key");
      if (text === "429") return fail(429, "rate_limit_error", "slow down");
      if (scripted?.[1] === "wait") {
        waiting.push(() => answer(res, body, scripted[2].replace(/\\n/g, "\n")));
        return;
      }
      answer(res, body, scripted ? scripted[2].replace(/\\n/g, "\n") : null, text);
    });
  });
  function answer(res, body, scriptedText, text = "") {
    res.writeHead(200, { ...CORS, "content-type": "text/event-stream", "cache-control": "no-cache" });
    sse(res, "message_start", {
      message: {
        id: "msg_1",
        type: "message",
        role: "assistant",
        model: body.model,
        content: [],
        stop_reason: null,
        stop_sequence: null,
        usage: { input_tokens: 1, output_tokens: 0 },
      },
    });
    sse(res, "content_block_start", { index: 0, content_block: { type: "text", text: "" } });
    const pieces =
      scriptedText !== null
        ? [scriptedText.slice(0, 3), scriptedText.slice(3)]
        : text === "refuse"
          ? ["못 합니다"]
          : text === "hold"
            ? ["기다리는 중"]
            : ["답: ", text];
    for (const piece of pieces)
      sse(res, "content_block_delta", { index: 0, delta: { type: "text_delta", text: piece } });
    if (text === "hold") {
      res.on("close", () => closed.push(Date.now()));
      return;
    }
    sse(res, "content_block_stop", { index: 0 });
    sse(res, "message_delta", {
      delta: { stop_reason: text === "refuse" ? "refusal" : "end_turn", stop_sequence: null },
      usage: { output_tokens: 3 },
    });
    sse(res, "message_stop", {});
    res.end();
  }
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    closed,
    /** Answers every request that is waiting. */
    release: () => waiting.splice(0).forEach((finish) => finish()),
    waitingCount: () => waiting.length,
    close: () => {
      server.closeAllConnections();
      return new Promise((r) => server.close(r));
    },
  };
}
