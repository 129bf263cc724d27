import { kifuText } from "../../messages/kifuText";

// The lines of a move-tree card: long move texts and game-end texts break where a reader expects.
// Lengths count characters (code points), not UTF-16 units.

const chars = (text: string) => Array.from(text);

export function splitNodeLabel(label: string): string[] {
  if (label === kifuText.treeStart) return [label];
  const all = chars(label);
  if (all[0] === "☗" || all[0] === "☖") {
    const rest = all.slice(1);
    if (rest.length <= 5) return [label];
    const head = rest[0] === "同" ? 2 : 3;
    return [all[0] + rest.slice(0, head).join(""), rest.slice(head).join("")];
  }
  if (label === "先手の入玉宣言勝ち" || label === "後手の入玉宣言勝ち") return [all.slice(0, 3).join(""), all.slice(3).join("")];
  const open = all.indexOf("（");
  if (open >= 1) {
    const head = all.slice(0, open).join("");
    const tail = all.slice(open);
    const no = tail.indexOf("の", 1);
    if (tail.length >= 8 && no >= 1) return [head, tail.slice(0, no + 1).join(""), tail.slice(no + 1).join("")];
    return [head, tail.join("")];
  }
  return [label];
}
