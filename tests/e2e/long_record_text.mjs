// KIF records of any length for the long-record journey and benchmarks: both kings step aside and
// back, over and over, so that every move is legal however long the record grows. With branches,
// a four-move detour of both kings the other way leaves the main line every `branchEvery` plies.
const cycle = ["４八玉(59)", "４二玉(51)", "５九玉(48)", "５一玉(42)"];
const detour = ["６八玉(59)", "６二玉(51)", "５九玉(68)", "５一玉(62)"];

const line = (ply, move) => `${String(ply).padStart(4)} ${move}   ( 0:01/00:00:01)`;

// `plies` main-line moves; `branchEvery` > 0 adds a detour of `branchLength` plies at every such
// ply where the kings are at home (a multiple of four, plus one).
export function shuffleKif(plies, { branchEvery = 0, branchLength = 10 } = {}) {
  const lines = ["#KIF version=2.0 encoding=UTF-8", "手合割：平手", "先手：A", "後手：B", "手数----指手---------消費時間--"];
  for (let ply = 1; ply <= plies; ply++) lines.push(line(ply, cycle[(ply - 1) % 4]));
  if (branchEvery > 0) {
    const starts = [];
    for (let ply = branchEvery + 1; ply + branchLength <= plies; ply += branchEvery) if ((ply - 1) % 4 === 0) starts.push(ply);
    // Deepest first, as writers list them: each one leaves the main line.
    for (const start of starts.reverse()) {
      lines.push("", `変化：${start}手`);
      for (let i = 0; i < branchLength; i++) lines.push(line(start + i, detour[i % 4]));
    }
  }
  lines.push("");
  return lines.join("\n");
}

// About ten thousand nodes: a main line of 9,000 plies and 100 detours of 10.
export const tenThousandNodes = () => shuffleKif(9000, { branchEvery: 88, branchLength: 10 });
