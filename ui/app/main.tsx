import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../styles/base.css";
import { App } from "./App";
import { enableHoverTexts } from "./frame/hoverTexts";
import { ShowWindowWhenDrawn } from "./ShowWindowWhenDrawn";

// The controls' hover texts, for the page's lifetime.
enableHoverTexts();

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <App />
      <ShowWindowWhenDrawn />
    </StrictMode>,
  );
}
