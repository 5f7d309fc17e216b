import { EditorCanvas } from "../editor/EditorCanvas";
import { appTitle } from "./identity";
import { startEditor } from "./startup";

// The application frame; the map list, ribbon and panels join it as they are built.
export function App() {
  return (
    <main className="bm-app" data-testid="app" style={{ height: "100%", gap: 0 }}>
      <h1 id="bm-title" style={{ margin: "8px 0", fontSize: 16 }}>
        {appTitle}
      </h1>
      <EditorCanvas onEngine={startEditor} />
    </main>
  );
}
