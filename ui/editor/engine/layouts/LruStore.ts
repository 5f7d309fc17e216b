// Bounded store of live nodes by uid: once full it refuses new uids and evicts nothing.

export class LruStore<T> {
  private map = new Map<string, T>();
  constructor(private max: number) {}

  add(key: string, value: T): boolean {
    if (!this.map.has(key) && this.map.size >= this.max) return false;
    this.map.set(key, value);
    return true;
  }

  has(key: string): boolean {
    return this.map.has(key);
  }

  get(key: string): T | undefined {
    return this.map.get(key);
  }

  delete(key: string): void {
    this.map.delete(key);
  }

  clear(): void {
    this.map.clear();
  }

  get isFull(): boolean {
    return this.map.size >= this.max;
  }

  get size(): number {
    return this.map.size;
  }
}
