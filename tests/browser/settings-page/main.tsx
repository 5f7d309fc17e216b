// The whole application over the browser preview back end, with the settings page's opener and the
// settings queue reachable from the test (no surface opens the page here yet).
import { createRoot } from "react-dom/client";
import "../../../ui/styles/base.css";
import { App } from "../../../ui/app/App";
import { settings } from "../../../ui/app/settings/settings";
import { openSettingsPage } from "../../../ui/app/settings/page/settingsPageState";

const w = window as unknown as Record<string, unknown>;
w.openSettingsPage = openSettingsPage;
w.bmSettings = settings;
createRoot(document.getElementById("root")!).render(<App />);
