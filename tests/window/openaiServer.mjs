// A loopback OpenAI-compatible chat endpoint: streams server-sent events as such services do. The
// last line of the last user message picks the behaviour: "slow" sends one piece and holds the
// stream open until the client goes; a line holding "reply:" and a text (with "\n" for line
// feeds) answers that text; a message named in `answers` gets its answer; anything else is echoed.
// GET …/models lists `models`.
import { createServer } from "node:http";

export async function startOpenAiServer({ answers = {}, models = ["stand-in-model"] } = {}) {
  const requests = [];
  const closed = [];
  const server = createServer((req, res) => {
    let raw = "";
    req.on("data", (c) => (raw += c));
    req.on("end", () => {
      const body = raw ? JSON.parse(raw) : {};
      requests.push({ method: req.method, path: req.url, headers: req.headers, body });
      if (req.method === "GET" && req.url.endsWith("/models")) {
        res.writeHead(200, { "content-type": "application/json" });
        res.end(JSON.stringify({ object: "list", data: models.map((id) => ({ id, object: "model" })) }));
        return;
      }
      if (req.method !== "POST" || !req.url.endsWith("/chat/completions")) {
        res.writeHead(404).end();
        return;
      }
      const last = body.messages?.at(-1)?.content;
      const full = typeof last === "string" ? last : (last ?? []).map((p) => p.text ?? "").join("");
      const text = full.slice(full.lastIndexOf("\n") + 1);
      const scripted = /reply:(.*)$/m.exec(full)?.[1].replace(/\\n/g, "\n");
      res.writeHead(200, { "content-type": "text/event-stream", "cache-control": "no-cache" });
      const piece = (content) =>
        res.write(`data: ${JSON.stringify({ choices: [{ index: 0, delta: { content } }] })}\n\n`);
      if (text === "slow") {
        piece("천천히 ");
        res.on("close", () => closed.push(Date.now()));
        return;
      }
      const answer = scripted ?? answers[text] ?? `답: ${text}`;
      piece(answer.slice(0, 2));
      piece(answer.slice(2));
      res.end("data: [DONE]\n\n");
    });
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    closed,
    close: () => {
      server.closeAllConnections();
      return new Promise((r) => server.close(r));
    },
  };
}
