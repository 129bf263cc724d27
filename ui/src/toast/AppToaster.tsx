import { useStore } from "zustand";
import { CloseIcon, ToastIcon } from "./ToastIcon";
import { toastStore, VISIBLE_TOASTS } from "../store/toastStore";
import { commonText } from "../messages/commonText";

// The toast host at the bottom right: the newest three, the newest in front (at the bottom).
export function AppToaster() {
  const toasts = useStore(toastStore, (s) => s.toasts);
  const dismiss = useStore(toastStore, (s) => s.dismiss);
  return (
    <section className="toaster" aria-label={commonText.notifications} aria-live="polite">
      {toasts.slice(-VISIBLE_TOASTS).map((toast) => (
        <div key={toast.id} className={`toast toast-${toast.kind}`} role="status" data-testid="toast"
          data-kind={toast.kind}>
          <span className="toast-icon">
            <ToastIcon kind={toast.kind} />
          </span>
          <div className="toast-text">
            <div className="toast-title">{toast.title}</div>
            {toast.description && <div className="toast-description">{toast.description}</div>}
          </div>
          <button type="button" className="toast-close" aria-label={commonText.close} onClick={() => dismiss(toast.id)}>
            <CloseIcon />
          </button>
        </div>
      ))}
    </section>
  );
}
