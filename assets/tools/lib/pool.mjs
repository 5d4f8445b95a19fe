// A fixed set of render workers fed from one queue.
import { Worker } from 'node:worker_threads';
import os from 'node:os';

export function defaultJobs() {
  const cores = typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
  return Math.max(1, Math.min(cores, 8));
}

export class RenderPool {
  constructor(size) {
    this.workers = [];
    this.idle = [];
    this.queue = [];
    this.pending = new Map();
    this.nextId = 0;
    for (let i = 0; i < size; i++) {
      const w = new Worker(new URL('./render-worker.mjs', import.meta.url));
      w.on('message', (msg) => this.#done(w, msg));
      w.on('error', (err) => this.#fail(err));
      this.workers.push(w);
      this.idle.push(w);
    }
  }

  run(job) {
    return new Promise((resolve, reject) => {
      const id = this.nextId++;
      this.pending.set(id, { resolve, reject });
      this.queue.push({ id, job });
      this.#pump();
    });
  }

  all(jobs) {
    return Promise.all(jobs.map((j) => this.run(j)));
  }

  close() {
    return Promise.all(this.workers.map((w) => w.terminate()));
  }

  #pump() {
    while (this.idle.length > 0 && this.queue.length > 0) {
      this.idle.pop().postMessage(this.queue.shift());
    }
  }

  #done(worker, { id, result, error }) {
    const p = this.pending.get(id);
    this.pending.delete(id);
    this.idle.push(worker);
    this.#pump();
    if (error) p.reject(new Error(error));
    else p.resolve(result);
  }

  #fail(err) {
    for (const p of this.pending.values()) p.reject(err);
    this.pending.clear();
  }
}
