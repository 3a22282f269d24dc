import { mirrorStoredToken } from './env';

// First start-up steps, before the API client and the stores are created: the
// router's base path is fixed as the environment module loads, then the shell
// learns which token this window starts with.
mirrorStoredToken();
