// The page's one store of what it has fetched: the state document's members ("settings",
// "receipts", "kpis"...) and the other data the screens draw ("staff", "suiteInfo", "batches"...),
// each kept as a slice under its name.  A screen subscribes to the slices it draws; when new data
// arrives only the slices whose value differs are counted as changed, and only the subscribers of
// a changed slice are called, once per arrival however many of their slices changed.  A reload of
// the whole state document after a gift therefore redraws the receipts and the figures, not the
// settings form.

// onError(error, keys): a subscriber that failed; the others are still called.
export function createStore({onError = (error, keys) => console.error("Drawing " + keys.join(", ") + " failed:", error)} = {}) {
  const values = new Map();
  const texts = new Map();  // each slice as JSON, to compare a new value with by value
  const subscribers = [];

  function view(keys) {
    const shown = {};
    for (const key of keys) shown[key] = values.get(key);
    return shown;
  }

  function call(subscriber) {
    try {
      subscriber.draw(view(subscriber.keys));
    } catch (e) {
      onError(e, subscriber.keys);
    }
  }

  return {
    get: (key) => values.get(key),
    has: (key) => values.has(key),

    // Takes {slice: value, ...}; returns the names of the slices that changed.
    set(changes) {
      const changed = new Set();
      for (const [key, value] of Object.entries(changes)) {
        const text = JSON.stringify(value === undefined ? null : value);
        if (values.has(key) && texts.get(key) === text) continue;
        values.set(key, value);
        texts.set(key, text);
        changed.add(key);
      }
      if (changed.size) {
        for (const subscriber of subscribers.slice()) {
          if (subscriber.keys.some((key) => changed.has(key))) call(subscriber);
        }
      }
      return Array.from(changed);
    },

    // draw({slice: value, ...}) runs whenever one of the named slices changes, and at once when
    // one of them has already arrived.  Returns the function that ends the subscription.
    subscribe(keys, draw) {
      const subscriber = {keys: Array.from(keys), draw};
      subscribers.push(subscriber);
      if (subscriber.keys.some((key) => values.has(key))) call(subscriber);
      return () => {
        const at = subscribers.indexOf(subscriber);
        if (at >= 0) subscribers.splice(at, 1);
      };
    },
  };
}
