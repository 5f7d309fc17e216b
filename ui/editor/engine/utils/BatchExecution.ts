// Named tasks flushed together on the next microtask; a task pushed again replaces its pending copy.

export class BatchExecution {
  private tasks: Array<{ name: string; fn: () => void }> = [];
  private has = new Set<string>();
  private scheduled = false;

  push(name: string, fn: () => void): void {
    if (this.has.has(name)) {
      const task = this.tasks.find((t) => t.name === name);
      if (task) task.fn = fn;
      return;
    }
    this.has.add(name);
    this.tasks.push({ name, fn });
    if (!this.scheduled) {
      this.scheduled = true;
      queueMicrotask(() => this.flush());
    }
  }

  flush(): void {
    this.scheduled = false;
    const list = this.tasks;
    this.tasks = [];
    for (const task of list) {
      this.has.delete(task.name);
      task.fn();
    }
  }
}
