import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { forwardConsole } from "./console";

// The page is a program window, not a document: no context menu, no reload or print keys.
document.addEventListener("contextmenu", (event) => event.preventDefault());
document.addEventListener("keydown", (event) => {
  const key = event.key.toLowerCase();
  if (key === "f5" || ((event.ctrlKey || event.metaKey) && (key === "r" || key === "p"))) event.preventDefault();
});
forwardConsole();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
