import { expect, it } from "vitest";
import { connectedApps } from "./connectedApps";

it.each([
  [null, []],
  [{}, []],
  [{ gemini: true, claudeCode: true, codex: false }, ["Claude Code", "Gemini CLI"]],
  [{ claudeDesktop: true, codex: true }, ["Claude Desktop", "Codex"]],
])("connected apps of %j are %j", (status, names) => {
  expect(connectedApps(status)).toEqual(names);
});
