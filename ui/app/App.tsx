import { AppFrame } from "./frame/AppFrame";
import { TitleBar } from "./frame/TitleBar";
import { useFrameBehaviour, useWindowTitle } from "./frame/useFrame";
import { useUiTheme } from "./frame/useUiTheme";
import { useAppShortcuts } from "./actions/useAppShortcuts";
import { StatusBar } from "./ui/StatusBar";
import { showToast } from "./ui/toast";

// Nothing is pending to save until the document host opens a map.
const nothingToSave = async () => {};

// Until the document host opens maps, the shortcuts have no engine and no map.
const noMap = { engine: null, notify: (m: string) => showToast(m), hasMap: () => false };

// The page's root: the frame with its slots; the map list, ribbon and panels fill them as they come.
export function App() {
  useFrameBehaviour();
  useUiTheme({ mapDark: false });
  useWindowTitle(null);
  const shortcuts = useAppShortcuts(noMap, null);
  return (
    <>
      <AppFrame
        nav={<div className="nav-head" data-drag-region="" />}
        titleBar={<TitleBar title={null} beforeClose={nothingToSave} />}
        stage={null}
        statusBar={<StatusBar map={null} />}
      />
      {shortcuts.dialog}
    </>
  );
}
