// The sealed converters of types.hpp's types (tavum_json/sealed.hpp).
#include "src/record/kifu/types.hpp"
#include "tavum_json/json.hpp"

// Names each kifu type once for TAVUM_JSON_SEAL, from small parts such as KifuTime up to RawKifu,
// the stored form that is checked before it becomes a Kifu. The lines stand outside any namespace,
// so each type is written fully qualified.
TAVUM_JSON_SEAL(tavum::shogi::kifu::KifuTime);
TAVUM_JSON_SEAL(tavum::shogi::kifu::GameResult);
TAVUM_JSON_SEAL(tavum::shogi::kifu::GameEnd);
TAVUM_JSON_SEAL(tavum::shogi::kifu::KifuAction);
TAVUM_JSON_SEAL(tavum::shogi::kifu::StartPosition);
TAVUM_JSON_SEAL(tavum::shogi::kifu::KingDisplaySetting);
TAVUM_JSON_SEAL(tavum::shogi::kifu::GameInfo);
TAVUM_JSON_SEAL(tavum::shogi::kifu::TimeControl);
TAVUM_JSON_SEAL(tavum::shogi::kifu::GameRules);
TAVUM_JSON_SEAL(tavum::shogi::kifu::ReviewAnalysis);
TAVUM_JSON_SEAL(tavum::shogi::kifu::GameSideAnalysis);
TAVUM_JSON_SEAL(tavum::shogi::kifu::NodeAnalysis);
TAVUM_JSON_SEAL(tavum::shogi::kifu::KifuNode);
TAVUM_JSON_SEAL(tavum::shogi::kifu::RawStartPosition);
TAVUM_JSON_SEAL(tavum::shogi::kifu::RawKifu);
