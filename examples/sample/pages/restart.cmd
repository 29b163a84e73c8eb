/* restart.cmd - "Restart" on the finish page.

   inst_reboot asks the system to restart; when it can, the call does not come back.
   When it returns, the restart was not possible: say so and keep the finish page. */

call inst_reboot

call inst_mesg "The computer could not be restarted from here. " ||,
               "Please restart it yourself when you are ready."
call inst_setbutton 104, "readme.cmd"
call inst_setbutton 105, "restart.cmd"
call inst_setbutton 101, "exit"
return 0
