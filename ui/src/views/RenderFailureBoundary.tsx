import { Component, type ReactNode } from "react";
import { log, errorText } from "../log";
import { StartupErrorScreen } from "./StartupErrorScreen";

// Catches an exception while drawing, so the window shows what failed instead of going blank.
export class RenderFailureBoundary extends Component<{ children: ReactNode }, { error: unknown }> {
  state = { error: undefined as unknown };

  static getDerivedStateFromError(error: unknown) {
    return { error };
  }

  componentDidCatch(error: unknown) {
    log.error(`[interface] Failed to render: ${errorText(error)}`);
  }

  render() {
    if (this.state.error !== undefined) return <StartupErrorScreen message={errorText(this.state.error)} />;
    return this.props.children;
  }
}
