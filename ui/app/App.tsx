import { appTitle } from "./identity";

// The application frame; the editor, map list and panels join it as they are built.
export function App() {
  return (
    <main className="bm-app" data-testid="app">
      <img src="/logo.svg" alt="" width={96} height={96} />
      <h1 id="bm-title">{appTitle}</h1>
    </main>
  );
}
