import { Component, type ErrorInfo, type ReactNode } from "react";
import { log } from "../log";
import { CrashScreen } from "./CrashScreen";
import { caughtError, caughtLogText, type CaughtError } from "./crashReport";

// Wraps the whole interface: when drawing any part of it throws, the window shows the crash screen
// instead of an empty or half-drawn page, until the page is reloaded. Failures in event handlers and
// asynchronous work never get here; they are logged where they happen.

interface State {
  error: CaughtError | null;
  componentStack: string | null;
}

export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null, componentStack: null };

  static getDerivedStateFromError(thrown: unknown): Partial<State> {
    return { error: caughtError(thrown) };
  }

  componentDidCatch(thrown: unknown, info: ErrorInfo) {
    const componentStack = info.componentStack ?? null;
    log.error(caughtLogText(caughtError(thrown), componentStack));
    this.setState({ componentStack });
  }

  render() {
    if (this.state.error) return <CrashScreen error={this.state.error} componentStack={this.state.componentStack} />;
    return this.props.children;
  }
}
