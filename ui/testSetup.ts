// Runs before every test file (vite.config.ts, test.setupFiles).
import { afterEach } from "vitest";
import { runTestEndSteps } from "./editor/engine/testing/testEnd";

afterEach(runTestEndSteps);
