<VehicleFile>
	<VersionNumber>1.000000</VersionNumber>
	<Type>3</Type>
	<ModelName>bastion.pob</ModelName>
	<TreadsFile>crawler_treads.chr</TreadsFile>
	<WeaponCount>2</WeaponCount>
	<Weapon WeaponType = "1" WeaponFilename = "bastion_shell.prj"/>
	<Weapon WeaponType = "0" WeaponFilename = "bastion_coax.gun"/>
	<BodyMass>14500</BodyMass>
	<MinKillEnergyToDamage>900</MinKillEnergyToDamage>
	<KillEnergyForDeath>22000</KillEnergyForDeath>
	<MinVertAngleMMTurret>-8</MinVertAngleMMTurret>
	<MaxVertAngleMMTurret>40</MaxVertAngleMMTurret>
	<MinHorizAngleMMTurret>-180</MinHorizAngleMMTurret>
	<MaxHorizAngleMMTurret>180</MaxHorizAngleMMTurret>
</VehicleFile>
