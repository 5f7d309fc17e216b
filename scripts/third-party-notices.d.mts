import type { Plugin } from "vite";

export function collectNotices(moduleIds: Iterable<string>): string;
export function thirdPartyNotices(): Plugin;
