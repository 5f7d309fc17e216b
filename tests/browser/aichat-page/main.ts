// The whole page on the browser preview back end, with the Anthropic route pointed at the test's
// loopback server and the document host reachable for switching maps.
import { setAnthropicBaseUrlForTests } from "../../../ui/ai/anthropic";
import { host } from "../../../ui/app/startup";

declare global {
  interface Window {
    aichatTest: { host: typeof host };
  }
}

setAnthropicBaseUrlForTests(new URL(location.href).searchParams.get("anthropic") ?? undefined);
window.aichatTest = { host };
void import("../../../ui/app/main").then(() => (document.body.dataset.ready = "1"));
