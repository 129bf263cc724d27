import "./theme/theme.css";
import "./theme/controls.css";
import "./theme/layout.css";
import "./theme/window.css";

// The page's start in three modules, each evaluated in a task of its own so that none holds the page
// for long: React, then the page's services with the loading screen, then the interface (which
// `startPage` fetches while the event service connects).
void import("react-dom/client").then(() => import("./startPage"));
