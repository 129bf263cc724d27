// Toasts raised before the toast host exists (the start-up reads may finish first) wait here until
// the root view has mounted, and are then shown in the order raised.
export function createDeferredToasts() {
  let mounted = false;
  const queue: (() => void)[] = [];
  return {
    deferToast(show: () => void): void {
      if (mounted) show();
      else queue.push(show);
    },
    flushDeferredToasts(): void {
      mounted = true;
      for (const show of queue.splice(0)) show();
    },
  };
}

const deferred = createDeferredToasts();
export const deferToast = deferred.deferToast;
export const flushDeferredToasts = deferred.flushDeferredToasts;
