import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { thirdPartyNotices } from "./scripts/third-party-notices.ts";

// The page lives under ui/; its build is embedded into the executable (see tools/embed).
export default defineConfig({
  root: "ui",
  base: "/",
  publicDir: "public",
  plugins: [react(), thirdPartyNotices()],
  build: {
    outDir: "../build/page",
    emptyOutDir: true,
    assetsDir: "assets",
    // Fonts and pictures stay files of their own: the embedded table serves them by key.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
  },
  test: {
    root: ".",
    include: ["ui/**/*.test.ts", "ui/**/*.test.tsx"],
    environment: "node",
    setupFiles: ["ui/testSetup.ts"],
    // The engine's tests drive real renders and timers: on a loaded machine one may take many times
    // its usual second, which is no fault.
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
