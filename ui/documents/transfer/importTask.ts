// One import's reading of its file, in the import worker where the page can start one, else on the
// page's thread (unit tests, or a page whose worker failed to load): the same reader either way.
import { ImportCancelled, UNREADABLE, readImport, type ImportRead } from "./importRead";
import { ImportError } from "./limits";

export interface ImportWorkerRequest {
  name: string;
  bytes: Uint8Array;
}

export type ImportWorkerReply =
  | { type: "progress"; text: string }
  | { type: "done"; result: ImportRead }
  | { type: "failed"; text: string };

export interface ImportTask {
  /** Rejects with ImportError (the user's message) or ImportCancelled. */
  result: Promise<ImportRead>;
  cancel(): void;
}

function readHere(name: string, bytes: Uint8Array, onProgress: (text: string) => void): ImportTask {
  let cancelled = false;
  let stop: (e: unknown) => void = () => {};
  const stopped = new Promise<never>((_, reject) => (stop = reject));
  const result = Promise.race([readImport(name, bytes, { onProgress, cancelled: () => cancelled }), stopped]);
  return {
    result,
    cancel: () => {
      cancelled = true;
      stop(new ImportCancelled());
    },
  };
}

function startWorker(): Worker | null {
  if (typeof Worker === "undefined") return null;
  try {
    return new Worker(new URL("./importWorker.ts", import.meta.url), { type: "module" });
  } catch {
    return null;
  }
}

export function startImportRead(
  name: string,
  bytes: Uint8Array,
  onProgress: (text: string) => void,
): ImportTask {
  const worker = startWorker();
  if (!worker) return readHere(name, bytes, onProgress);
  let cancel = () => {};
  const result = new Promise<ImportRead>((resolve, reject) => {
    let answered = false;
    let fallback: ImportTask | null = null;
    cancel = () => {
      worker.terminate();
      if (fallback) fallback.cancel();
      else reject(new ImportCancelled());
    };
    worker.onmessage = (e: MessageEvent<ImportWorkerReply>) => {
      answered = true;
      const reply = e.data;
      if (reply.type === "progress") return onProgress(reply.text);
      worker.terminate();
      if (reply.type === "done") resolve(reply.result);
      else reject(new ImportError(reply.text));
    };
    // A worker whose script could not be loaded: the page reads the file itself.
    worker.onerror = (e) => {
      e.preventDefault();
      worker.terminate();
      if (answered) return reject(new ImportError(UNREADABLE));
      fallback = readHere(name, bytes, onProgress);
      fallback.result.then(resolve, reject);
    };
    // Copied, not handed over: the bytes stay here for the fallback.
    worker.postMessage({ name, bytes } satisfies ImportWorkerRequest);
  });
  return { result, cancel: () => cancel() };
}
