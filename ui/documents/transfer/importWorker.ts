// The import worker: reads one file's bytes into what a new map is made of, away from the page's
// thread, so that unpacking and parsing a large file never holds the window. A cancel ends the
// worker itself.
import { importFailureText, readImport } from "./importRead";
import type { ImportWorkerReply, ImportWorkerRequest } from "./importTask";

const scope = self as unknown as {
  onmessage: ((e: MessageEvent<ImportWorkerRequest>) => void) | null;
  postMessage(message: ImportWorkerReply): void;
};

scope.onmessage = async (e) => {
  try {
    const result = await readImport(e.data.name, e.data.bytes, {
      onProgress: (text) => scope.postMessage({ type: "progress", text }),
    });
    scope.postMessage({ type: "done", result });
  } catch (err) {
    scope.postMessage({ type: "failed", text: importFailureText(err) });
  }
};
