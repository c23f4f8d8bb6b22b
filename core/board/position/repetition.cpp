#include "board/position/position.h"

namespace tavlon {

// Looks back over the earlier states with the same side to move, at most 16 plies and never
// past the root, for the same board with equal, larger or smaller hands.
void Position::find_repetition(StateInfo& st) const {
  st.repetition_count = 0;
  st.repetition_chain_count = 0;
  st.repetition_distance = 0;
  st.repetition_state = RepetitionState::None;
  const std::size_t index = states_.top();
  const int plies = st.plies_from_root;
  const Color mover = ~side_to_move_;
  const Color to_move = side_to_move_;
  for (int distance = 4; distance <= 16; distance += 2) {
    if (plies < distance || index < static_cast<std::size_t>(distance)) return;
    const StateInfo& earlier = states_.below(static_cast<std::size_t>(distance));
    if (earlier.board_key == st.board_key) {
      if (earlier.side_to_move_hand == st.side_to_move_hand) {
        st.repetition_count = earlier.repetition_chain_count + 1;
        st.repetition_chain_count = st.repetition_count;
        st.repetition_distance = st.repetition_count < 3 ? distance : -distance;
        RepetitionState verdict = RepetitionState::Draw;
        if (st.continuous_checks[to_move] >= distance) {
          verdict = RepetitionState::Lose;
        } else if (st.continuous_checks[mover] >= distance) {
          verdict = RepetitionState::Win;
        }
        if (earlier.repetition_count > 0 && earlier.repetition_state != verdict) verdict = RepetitionState::Draw;
        st.repetition_state = verdict;
        return;
      }
      if (st.side_to_move_hand.is_superior_or_equal(earlier.side_to_move_hand)) {
        st.repetition_state = RepetitionState::Superior;
        st.repetition_distance = distance;
        return;
      }
      if (earlier.side_to_move_hand.is_superior_or_equal(st.side_to_move_hand)) {
        st.repetition_state = RepetitionState::Inferior;
        st.repetition_distance = distance;
        return;
      }
    }
    if (earlier.plies_from_root == 0) return;
  }
}

}  // namespace tavlon
