import { useEffect } from "react";
import { checkForUpdate } from "../settings/updateCheck";

export const startupCheckDelayMs = 5000;

// A silent check a while after start: it only makes the title bar's indicator appear.
export function useStartupUpdateCheck(): void {
  useEffect(() => {
    const timer = setTimeout(() => void checkForUpdate({ silent: true }), startupCheckDelayMs);
    return () => clearTimeout(timer);
  }, []);
}
