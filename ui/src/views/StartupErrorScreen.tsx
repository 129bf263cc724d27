import { feedbackText } from "../messages/feedbackText";

// Shown instead of an empty window when the interface could not start: what failed, and a way to
// start again.
export function StartupErrorScreen({ message }: { message: string }) {
  return (
    <div className="startup-error" role="alert" data-testid="startup-error">
      <h1>{feedbackText.startupFailed}</h1>
      <p className="startup-error-message">{message}</p>
      <button type="button" className="btn btn-default" onClick={() => location.reload()}>
        {feedbackText.reload}
      </button>
    </div>
  );
}
