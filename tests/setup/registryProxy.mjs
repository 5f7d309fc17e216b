// A proxy that inspects HTTPS, on loopback, for tests of the set-up scripts: it accepts CONNECT,
// answers the TLS itself with a certificate of its own certificate authority (made here, in a
// temporary folder) and serves one small package as the npm registry would. Nothing goes further.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer as createHttpServer } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import { join } from "node:path";

/** A host that never resolves, so that a request that misses the proxy reaches no one. */
export const REGISTRY_HOST = "registry.bm-test.invalid";
export const PACKAGE = { name: "bm-fixture", version: "1.0.0" };

const openssl = (dir, ...args) => execFileSync("openssl", args, { cwd: dir, stdio: "pipe" });

/** A certificate authority and a certificate for the registry's host signed by it, in `dir`. */
function makeCertificates(dir) {
  const ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"];
  openssl(
    dir,
    "req",
    "-x509",
    ...ec,
    "-keyout",
    "ca.key",
    "-out",
    "ca.pem",
    "-days",
    "2",
    "-subj",
    "/CN=BM test inspecting proxy",
  );
  openssl(
    dir,
    "req",
    "-new",
    ...ec,
    "-keyout",
    "host.key",
    "-out",
    "host.csr",
    "-subj",
    `/CN=${REGISTRY_HOST}`,
  );
  writeFileSync(join(dir, "host.ext"), `subjectAltName=DNS:${REGISTRY_HOST}\n`);
  openssl(
    dir,
    "x509",
    "-req",
    "-in",
    "host.csr",
    "-CA",
    "ca.pem",
    "-CAkey",
    "ca.key",
    "-CAcreateserial",
    "-out",
    "host.pem",
    "-days",
    "2",
    "-extfile",
    "host.ext",
  );
  return {
    ca: join(dir, "ca.pem"),
    key: readFileSync(join(dir, "host.key")),
    cert: readFileSync(join(dir, "host.pem")),
  };
}

/** The package's tarball, with its integrity as a lock file names it. */
function makeTarball(dir) {
  const src = join(dir, "pkg");
  mkdirSync(join(src, "package"), { recursive: true });
  writeFileSync(join(src, "package", "package.json"), JSON.stringify(PACKAGE));
  const tgz = execFileSync("tar", ["-czf", "-", "-C", src, "package"]);
  return { tgz, integrity: "sha512-" + createHash("sha512").update(tgz).digest("base64") };
}

export const tarballUrl = () =>
  `https://${REGISTRY_HOST}/${PACKAGE.name}/-/${PACKAGE.name}-${PACKAGE.version}.tgz`;

/**
 * Starts the proxy in `dir`: answers its address, the CA's certificate file, the package's
 * integrity, the paths it served, and `close`.
 */
export async function startInspectingProxy(dir) {
  const { ca, key, cert } = makeCertificates(dir);
  const { tgz, integrity } = makeTarball(dir);
  const served = [];
  const registry = createHttpsServer({ key, cert }, (req, res) => {
    served.push(req.url);
    if (req.url === new URL(tarballUrl()).pathname) {
      res.writeHead(200, { "content-type": "application/octet-stream", "content-length": tgz.length });
      res.end(tgz);
    } else {
      res.writeHead(404, { "content-type": "application/json" });
      res.end('{"error":"not found"}');
    }
  });
  const sockets = new Set();
  const proxy = createHttpServer((req, res) => {
    // Plain HTTP through the proxy goes nowhere.
    res.writeHead(502);
    res.end();
  });
  proxy.on("connect", (req, socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
    socket.on("error", () => {});
    if (!req.url.startsWith(`${REGISTRY_HOST}:`)) {
      socket.end("HTTP/1.1 502 Bad Gateway\r\n\r\n");
      return;
    }
    socket.write("HTTP/1.1 200 Connection Established\r\n\r\n");
    registry.emit("connection", socket);
  });
  await new Promise((done) => proxy.listen(0, "127.0.0.1", done));
  const url = `http://127.0.0.1:${proxy.address().port}`;
  return {
    url,
    ca,
    integrity,
    served,
    close: () =>
      new Promise((done) => {
        for (const s of sockets) s.destroy();
        proxy.close(done);
      }),
  };
}
