// What test helpers set up (engines, their containers) is undone after every test by the setup file
// (ui/testSetup.ts), also after one that failed or timed out: a timed-out test's body keeps running,
// and its map and listeners must not reach the next test.
const steps: Array<() => void> = [];

export function atTestEnd(step: () => void): void {
  steps.push(step);
}

export function runTestEndSteps(): void {
  for (let step = steps.pop(); step; step = steps.pop()) step();
}
