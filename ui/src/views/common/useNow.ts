import { useEffect, useState } from "react";

const CLOCK_MS = 100;

// The interface's own clock for the elapsed time of a running search: the time now, ticking every
// 100 ms while `running`, still otherwise.
export function useNow(running: boolean) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!running) return;
    setNow(Date.now());
    const timer = window.setInterval(() => setNow(Date.now()), CLOCK_MS);
    return () => window.clearInterval(timer);
  }, [running]);
  return now;
}
