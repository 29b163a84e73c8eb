/* readme.cmd - "View Read me" on the finish page.

   inst_viewfile opens the viewer on a thread of its own and returns at once; the viewer
   closes with its own window. The finish page stays, so its buttons are bound again. */

call inst_viewfile "README.TXT"

call inst_setbutton 104, "readme.cmd"
call inst_setbutton 105, "restart.cmd"
call inst_setbutton 101, "exit"
return 0
