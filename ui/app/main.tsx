import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../styles/base.css";
import { App } from "./App";
import { ShowWindowWhenDrawn } from "./ShowWindowWhenDrawn";

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <App />
      <ShowWindowWhenDrawn />
    </StrictMode>,
  );
}
