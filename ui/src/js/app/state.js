// The page's one store (lib/store.js).  Slices: every member of the state document
// ("settings", "kpis", "receipts", "members"...), and "staff" (the staff document),
// "suiteInfo" (the program's facts and integration settings), "backupStatus", "batches",
// "customers" and "syncRejected", each filled by the module that fetches it.
import {createStore} from "../lib/store.js";

export const store = createStore();
