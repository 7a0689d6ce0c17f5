// Undo and redo for the level editor: a list of snapshots of the level (its world message
// bytes), the current one marked. Recording a snapshot after an undo drops the redo side.

import {sameBytes} from './wire.js';

export class History {
  constructor(limit = 200) {
    this.limit = limit;
    this.states = [];
    this.at = -1;
  }

  // Records the state after an edit; an unchanged state records nothing.
  record(bytes) {
    const current = this.states[this.at];
    if (current && sameBytes(current, bytes)) return false;
    this.states.splice(this.at + 1);
    this.states.push(bytes);
    if (this.states.length > this.limit) this.states.shift();
    this.at = this.states.length - 1;
    return true;
  }

  canUndo() {
    return this.at > 0;
  }

  canRedo() {
    return this.at < this.states.length - 1;
  }

  undo() {
    if (!this.canUndo()) return null;
    this.at--;
    return this.states[this.at];
  }

  redo() {
    if (!this.canRedo()) return null;
    this.at++;
    return this.states[this.at];
  }
}
