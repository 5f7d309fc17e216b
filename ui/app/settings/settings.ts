// The page's one way to change the settings. The back end stores the settings object whole, so two
// writers that each read, change and write would overwrite each other's change; here every change
// is a function applied to the newest settings, and changes run one after another.
import { api } from "../../bridge";

export type Settings = Record<string, unknown>;
export type SettingsChange = (current: Settings) => Settings | void;

export interface SettingsBackend {
  getSettings(): Promise<Settings>;
  setSettings(settings: Settings): Promise<unknown>;
}

/** Shown once when the stored settings file could not be read whole. */
export const DAMAGED_SETTINGS_MESSAGE =
  "설정 파일을 다 읽지 못해 읽은 설정만 씁니다. 원래 파일은 같은 폴더에 settings.json.damaged-(시각)으로 보관합니다";

export class SettingsStore {
  private current: Settings = {};
  private damagedSeen = false;
  private damagedTold = false;
  private tail: Promise<unknown> = Promise.resolve();
  private listeners = new Set<() => void>();

  constructor(private readonly backend: SettingsBackend) {}

  /** The page's copy: the settings last read or written. */
  get snapshot(): Settings {
    return this.current;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /**
   * True once, the first time a read found the stored file damaged (the back end keeps that file
   * aside before its first write over it); the caller tells the user.
   */
  takeDamagedNotice(): boolean {
    if (!this.damagedSeen || this.damagedTold) return false;
    this.damagedTold = true;
    return true;
  }

  /** The stored settings without the back end's damage flag, which is no setting. */
  private async fetch(): Promise<Settings> {
    const { damaged, ...stored } = (await this.backend.getSettings()) ?? {};
    if (damaged === true) this.damagedSeen = true;
    return stored;
  }

  private take(next: Settings): void {
    this.current = next;
    for (const l of [...this.listeners]) l();
  }

  /** Reads the stored settings (after any change still queued); a failed read keeps the page's copy. */
  read(): Promise<Settings> {
    return this.enqueue(async () => {
      try {
        this.take(await this.fetch());
      } catch {
        // The page's copy stands in.
      }
      return this.current;
    });
  }

  /**
   * Applies `change` to the newest stored settings and writes them. The change gets its own deep copy;
   * it may edit it in place or return a new object. A failed write rejects and leaves the copy as it was.
   */
  update(change: SettingsChange): Promise<Settings> {
    return this.enqueue(async () => {
      let base: Settings;
      try {
        base = await this.fetch();
      } catch {
        base = this.current;
      }
      const draft = structuredClone(base);
      const next = change(draft) ?? draft;
      await this.backend.setSettings(next);
      this.take(next);
      return next;
    });
  }

  /** Sets keys of `prefs`, leaving its other keys as they are. */
  updatePrefs(values: Record<string, unknown>): Promise<Settings> {
    return this.update((s) => {
      const prefs = isObject(s.prefs) ? s.prefs : {};
      s.prefs = { ...prefs, ...values };
    });
  }

  private enqueue<T>(job: () => Promise<T>): Promise<T> {
    const run = this.tail.then(job);
    this.tail = run.catch(() => undefined);
    return run;
  }
}

export function isObject(v: unknown): v is Record<string, unknown> {
  return !!v && typeof v === "object" && !Array.isArray(v);
}

export const settings = new SettingsStore({
  getSettings: () => api.getSettings(),
  setSettings: (s) => api.setSettings(s),
});
