import { describe, expect, it } from "vitest";
import { appTitle, appVersion } from "./identity";

describe("identity", () => {
  it("names the application in Korean with its version", () => {
    expect(appTitle).toBe("브렐로마시");
    expect(appVersion).toMatch(/^\d+\.\d+\.\d+$/);
  });
});
