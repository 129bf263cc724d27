import { describe, expect, it } from "vitest";
import { idleReloadNotice, type ReloadEvent, reloadNoticeStep } from "./reloadNotice";

const requested: ReloadEvent = { kind: "requested" };
const answered: ReloadEvent = { kind: "answered", ok: true };
const refused: ReloadEvent = { kind: "answered", ok: false };
const scanning: ReloadEvent = { kind: "snapshot", state: "Scanning" };
const idle: ReloadEvent = { kind: "snapshot", state: "Idle" };

function shown(events: ReloadEvent[]): number {
  let notice = idleReloadNotice;
  let count = 0;
  for (const event of events) {
    const step = reloadNoticeStep(notice, event);
    notice = step.notice;
    if (step.show) ++count;
  }
  return count;
}

describe("the reload notice", () => {
  it.each<[string, ReloadEvent[], number]>([
    ["the scan is seen after the answer", [requested, answered, scanning, idle], 1],
    ["the scan is seen before the answer", [requested, scanning, idle, answered], 1],
    ["the answer comes while scanning", [requested, scanning, answered, idle], 1],
    ["an older snapshot before the answer does not end the request", [requested, idle, answered, scanning, idle], 1],
    ["a scan nobody asked for", [scanning, idle], 0],
    ["a scan too quick to be seen, then an unrelated rescan", [requested, answered, idle, scanning, idle], 0],
    ["a refused reload, then an unrelated rescan", [requested, refused, scanning, idle], 0],
    ["one notice for one reload", [requested, scanning, idle, answered, scanning, idle], 1],
    ["two reloads, two notices", [requested, scanning, answered, idle, requested, answered, scanning, idle], 2],
  ])("%s", (_, events, count) => expect(shown(events)).toBe(count));
});
